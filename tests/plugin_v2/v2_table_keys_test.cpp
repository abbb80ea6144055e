// The version-2 table keys through the exports: trays, bins, finishers, file boxes, the files of a box
// and forms in one GetInfo against the profile, the edge cases as a table of devices built from it, and
// allocation failures walked over every key.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "Xdmr2Fixture.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/ValueUtil.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

constexpr const char* kTrays = "Quellan.InputTrayList";
constexpr const char* kBins = "Quellan.OutputBinList";
constexpr const char* kBoxes = "Quellan.FileBoxList";
constexpr const char* kFiles = "Quellan.FileList";
constexpr const char* kForms = "Quellan.DeviceFormList";
constexpr const char* kFinishers = "Quellan.FinisherInfoList";

class Xdmr2TableKeysTest : public Xdmr2Test {
protected:
    // The finishing and finisher-function names are constant strings, made once for the process.
    static void SetUpTestSuite() {
        Xdmr2Test::SetUpTestSuite();
        for (const char* name : {"staple", "saddle", "punch", "folding", "inserter", "trimming", "binder"}) {
            ObjConstString(name);
        }
        // The bin table's keys and characteristic texts.
        for (const char* key : {"Quellan.OutputBinList", "Quellan.BinCount", "Quellan.BinName_Characteristic",
                                "Quellan.BinName", "Quellan.BinNameEnable", "Quellan.BinNumber", "Quellan.BinType",
                                "Quellan.BinAlias", "Quellan.MaxCountCapacity", "Quellan.BinLinger", "UNKNOWN",
                                "static", "dynamic"}) {
            ObjConstString(key);
        }
    }
    // Every tray column.
    static const std::vector<const char*>& TrayColumns() {
        static const std::vector<const char*> columns = {
            "TrayName",         "TrayNumber",        "TrayType",        "TrayOrientation",   "TrayAlias",
            "TrayMaxCountCapacity", "MediumType",    "MediumColor",     "MediumOrientation", "AutoCassette",
            "MediumSizeID",     "MediumSizeWidth",   "MediumSizeHeight", "MediumLinger",     "MediumCodeType",
            "IsMediumEx",       "MediumTypeEx",      "MediumName",      "MediumLibraryID",   "MediumBrandNameCode",
            "MediumBrandName"};
        return columns;
    }
public:
    // The request of every table key, with a column or two each.
    void AskEveryTable(KRV_TICKET request);
    // A request for the file list of a box with its password, asking the columns.
    void AskFiles(KRV_TICKET request, int32_t box, std::optional<int32_t> password,
                  const std::vector<std::pair<const char*, UnknownTypeCode>>& columns) {
        for (const auto& [column, code] : columns) {
            SetClassUnknown(request, kFiles, column, code);
        }
        SetSInt32List(request, "Quellan.FileBoxHandle", {box});
        if (password) {
            SetSInt32List(request, "Quellan.FileBoxPassword", {*password});
        }
    }
protected:
    // A stored job of the box with its owner, impressions, data size and time, and one binder printing
    // from tray alias 1, number 2, on medium size 4 (2100 x 2970) of extended type 5.
    static uint32_t StoredJob(devsim::Device& dev, uint32_t box, const char* name) {
        devsim::JobSpec spec;
        spec.name = name;
        spec.owner = "owner";
        spec.impressions = 12;
        spec.dataSize = 2048;
        devsim::BinderSpec binder;
        binder.trayAlias = 1;
        binder.trayNumber = 2;
        binder.extendedMediumType = 5;
        spec.binders = {binder};
        return dev.addStoredJob(box, spec);
    }
    // The finisher dictionaries as lines: name, type, bin count, then the function and detail names.
    static std::optional<std::vector<std::string>> FinisherLines(KRV_TICKET answer) {
        const auto string = [](const char* text) {
            return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding());
        };
        ObjHeader* key = string(kFinishers);
        ObjHeader* array = nullptr;
        const TicketStatus status = TicketGetArray(static_cast<ObjHeader*>(answer), key, &array);
        ObjRelease(key);
        if (status != 0 || !array) {
            return std::nullopt;
        }
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < ArrayGetCount(array); ++i) {
            ObjHeader* dict = ArrayGetValueAt(array, static_cast<int32_t>(i));
            std::string line;
            ObjHeader* field = string("Quellan.FinisherInfoName");
            ObjHeader* name = nullptr;
            if (DictGetStringCopy(dict, field, &name) == 0 && name) {
                char text[64] = {};
                StrGetCString(name, text, sizeof(text), StrSystemEncoding());
                line += text;
                ObjRelease(name);
            }
            ObjRelease(field);
            for (const char* number : {"Quellan.FinisherInfoType", "Quellan.FinisherInfoBinNum"}) {
                field = string(number);
                int32_t value = -1;
                DictGetSInt32(dict, field, &value);
                line += " " + std::to_string(value);
                ObjRelease(field);
            }
            for (const char* names : {"Quellan.FinisherInfoFunc", "Quellan.FinisherInfoDetailFunc"}) {
                field = string(names);
                ObjHeader* list = nullptr;
                line += " [";
                if (DictGetArrayCopy(dict, field, &list) == 0 && list) {
                    for (uint32_t j = 0; j < ArrayGetCount(list); ++j) {
                        char text[64] = {};
                        StrGetCString(ArrayGetValueAt(list, static_cast<int32_t>(j)), text, sizeof(text),
                                      StrSystemEncoding());
                        line += std::string(j ? "," : "") + text;
                    }
                    ArrayReleaseDeep(list);
                }
                line += "]";
                ObjRelease(field);
            }
            lines.push_back(line);
        }
        ArrayReleaseDeep(array);
        return lines;
    }
};

TEST_F(Xdmr2TableKeysTest, OneGetInfoAnswersEveryTable) {
    devsim::Device& dev = net().add(devsim::profileV2());
    StoredJob(dev, 4102, "Private scan");
    StoredJob(dev, 4101, "Open scan");
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    SetClassUnknown(request, kTrays, "TrayName", kUnknownCodeTextList);
    SetClassUnknown(request, kBins, "BinName", kUnknownCodeTextList);
    SetUnknown(request, kFinishers, kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinishingList", kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinisherName", kUnknownCodeText);
    for (const char* key : {"Quellan.FinisherType", "Quellan.FinisherBinCount", "Quellan.FinisherPunchType",
                            "Quellan.FinisherInserterType"}) {
        SetUnknown(request, key, kUnknownCodeSInt32);
    }
    SetClassUnknown(request, kBoxes, "FileBoxListCount", kUnknownCodeSInt32);
    SetClassUnknown(request, kBoxes, "FileBoxName", kUnknownCodeTextList);
    for (const char* column : {"FileBoxNumber", "FileBoxExecutePrint", "FileBoxHasFiles", "FileBoxHasPassword"}) {
        SetClassUnknown(request, kBoxes, column, kUnknownCodeSInt32List);
    }
    SetClassText(request, kBoxes, "Other", "kept");
    AskFiles(request, 4102, 1234,
             {{"JobName", kUnknownCodeTextList}, {"JobOwner", kUnknownCodeTextList},
              {"JobStatus", kUnknownCodeSInt32List}, {"ImpressionCount", kUnknownCodeSInt32List},
              {"JobDataSize", kUnknownCodeSInt32List}, {"MediumSizeID", kUnknownCodeSInt32List},
              {"MediumTypeEx", kUnknownCodeSInt32List}, {"DocumentTrayAlias", kUnknownCodeSInt32List},
              {"DocumentTrayNumber", kUnknownCodeSInt32List}});
    SetClassUnknown(request, kForms, "DeviceFormListCount", kUnknownCodeSInt32);
    SetClassUnknown(request, kForms, "DeviceFormName", kUnknownCodeTextList);
    SetClassUnknown(request, kForms, "DeviceFormNameCode", kUnknownCodeSInt32List);
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);

    // Trays: the count and every column although only the names were asked.
    EXPECT_EQ(AnswerClassSInt32(answer, kTrays, "TrayCount"), 3);
    for (const char* column : TrayColumns()) {
        EXPECT_TRUE(AnswerClassTextList(answer, kTrays, column) || AnswerClassSInt32List(answer, kTrays, column))
            << column;
    }
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "TrayName"),
              (std::vector<std::string>{"Cassette 1", "Cassette 2", "Manual feed"}));
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "MediumName"),
              (std::vector<std::string>{"Plain", "Recycled", "Manual feed"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "TrayOrientation"), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "TrayAlias"), (std::vector<int32_t>{1, 2, 7}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "MediumTypeEx"), (std::vector<int32_t>{3, 4, 1}));
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "IsMediumEx"),
              (std::vector<std::string>{"true", "false", "false"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "MediumLibraryID"), (std::vector<int32_t>{7, 0, 0}));
    // Bins: the whole bin table.
    EXPECT_EQ(AnswerClassTextList(answer, kBins, "Quellan.BinName"),
              (std::vector<std::string>{"Face down", "Face up"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.BinLinger"), (std::vector<int32_t>{30, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.MaxCountCapacity"), (std::vector<int32_t>{250, 100}));
    EXPECT_EQ(AnswerClassText(answer, kBins, "Quellan.BinName_Characteristic"), "UNKNOWN");
    // Finishers.
    EXPECT_EQ(FinisherLines(answer),
              (std::vector<std::string>{"Finisher-1 2 2 [staple,punch] [staple_stitching,punching_2_holes]"}));
    EXPECT_EQ(AnswerTextList(answer, "Quellan.FinishingList"), (std::vector<std::string>{"staple", "punch"}));
    EXPECT_EQ(AnswerText(answer, "Quellan.FinisherName"), "Finisher-1");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherType"), 2);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherBinCount"), 2);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherPunchType"), 3);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherInserterType"), 1);
    // File boxes, the request's other entry kept.
    EXPECT_EQ(AnswerClassSInt32(answer, kBoxes, "FileBoxListCount"), 2);
    EXPECT_EQ(AnswerClassTextList(answer, kBoxes, "FileBoxName"), (std::vector<std::string>{"Scans", "Private"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBoxes, "FileBoxNameCode"), (std::vector<int32_t>{0, 0}))
        << "implied by the name";
    EXPECT_EQ(AnswerClassSInt32List(answer, kBoxes, "FileBoxNumber"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBoxes, "FileBoxExecutePrint"), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBoxes, "FileBoxHasFiles"), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBoxes, "FileBoxHasPassword"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(AnswerClassText(answer, kBoxes, "Other"), "kept");
    // The files of "Private" with its password.
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.ReultListOfControl"), (std::vector<int32_t>{0}));
    EXPECT_EQ(AnswerClassSInt32(answer, kFiles, "JobHandleCount"), 1);
    EXPECT_EQ(AnswerClassTextList(answer, kFiles, "JobName"), (std::vector<std::string>{"Private scan"}));
    EXPECT_EQ(AnswerClassTextList(answer, kFiles, "JobOwner"), (std::vector<std::string>{"owner"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "JobOwnerCode"), (std::vector<int32_t>{0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "JobStatus"), (std::vector<int32_t>{20}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "ImpressionCount"), (std::vector<int32_t>{12}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "JobDataSize"), (std::vector<int32_t>{2048}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "JobDataSizeUnit"), (std::vector<int32_t>{0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "MediumSizeID"), (std::vector<int32_t>{4}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "MediumSizeWidth"), (std::vector<int32_t>{2100}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "MediumSizeHeight"), (std::vector<int32_t>{2970}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "MediumTypeEx"), (std::vector<int32_t>{5}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "DocumentTrayAlias"), (std::vector<int32_t>{1}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "DocumentTrayNumber"), (std::vector<int32_t>{2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFiles, "MediumType"), std::nullopt) << "not asked";
    // Forms.
    EXPECT_EQ(AnswerClassSInt32(answer, kForms, "DeviceFormListCount"), 2);
    EXPECT_EQ(AnswerClassTextList(answer, kForms, "DeviceFormName"), (std::vector<std::string>{"Invoice", "Letter"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kForms, "DeviceFormNameCode"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2TableKeysTest, TheEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(devsim::DeviceBuilder&)> change;
        std::function<void(Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET)> ask;
        KRV_STATUS result;
        std::function<void(KRV_TICKET)> check;
    };
    const auto nothing = [](devsim::DeviceBuilder&) {};
    const auto function = [](uint8_t code, uint8_t detail) {
        return V::rec({V::u8(code), V::text(0, ""), V::list8({V::rec({V::u8(detail), V::u32(0)})})});
    };
    const auto finisher = [](uint8_t kind, const char* name) {
        return V::rec({V::u8(kind), V::text(0, name), V::u8(1), V::bytes(""), V::u8(0)});
    };
    const Case cases[] = {
        {"a file list refused with 30: [30] and 15852", nothing,
         [](Xdmr2TableKeysTest& t, devsim::Device&, KRV_TICKET r) {
             t.AskFiles(r, 4102, std::nullopt, {{"JobName", kUnknownCodeTextList}});
         },
         15852,
         [](KRV_TICKET a) {
             EXPECT_EQ(AnswerSInt32List(a, "Quellan.ReultListOfControl"), (std::vector<int32_t>{30}));
             EXPECT_EQ(AnswerClassSInt32(a, kFiles, "JobHandleCount"), std::nullopt);
         }},
        {"263 answering 33: data sizes 0, the times still read", nothing,
         [](Xdmr2TableKeysTest& t, devsim::Device& dev, KRV_TICKET r) {
             StoredJob(dev, 4101, "a");
             dev.on(Op::Get2).attr(263).status(33).always();
             t.AskFiles(r, 4101, std::nullopt, {{"JobDataSize", kUnknownCodeSInt32List}});
             SetClassUnknown(r, kFiles, "JobTimeData", kUnknownCodeDataList);
         },
         0,
         [](KRV_TICKET a) {
             EXPECT_EQ(AnswerClassSInt32List(a, kFiles, "JobDataSize"), (std::vector<int32_t>{0}));
             EXPECT_EQ(AnswerClassSInt32List(a, kFiles, "JobDataSizeUnit"), (std::vector<int32_t>{0}));
             const auto reads = log().filter([](const devsim::LoggedCall& c) {
                 return c.op == Op::Get2 && c.attributes == std::vector<uint16_t>{9};
             });
             EXPECT_EQ(reads.size(), 1u) << "the times read after the sizes' partial answer";
         }},
        {"an empty FileBoxHandle: 15850", nothing,
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetClassUnknown(r, kFiles, "JobName", kUnknownCodeTextList);
             SetSInt32List(r, "Quellan.FileBoxHandle", {});
         },
         15850, [](KRV_TICKET a) { EXPECT_TRUE(HoldsNoItem(a)); }},
        {"no FileBoxHandle: nothing", nothing,
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetClassUnknown(r, kFiles, "JobName", kUnknownCodeTextList);
         },
         0, [](KRV_TICKET a) { EXPECT_TRUE(HoldsNoItem(a)); }},
        {"finishers of kinds 1 and 3, 3 binding and a functions field of 0x45",
         [&](devsim::DeviceBuilder& b) {
             b.attr(601, 2297, V::list8({finisher(1, "A"), finisher(3, "B")}))
                 .attr(601, 2321, V::list8({V::rec({V::u8(1), V::list8({function(1, 1)})}),
                                            V::rec({V::u8(3), V::list8({function(1, 1), function(3, 5),
                                                                        function(8, 16)})})}));
         },
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetUnknown(r, kFinishers, kUnknownCodeTextList);
             SetUnknown(r, "Quellan.FinisherName", kUnknownCodeText);
             SetUnknown(r, "Quellan.FinisherBinCount", kUnknownCodeSInt32);
         },
         0,
         [](KRV_TICKET a) {
             EXPECT_EQ(FinisherLines(a), (std::vector<std::string>{"A 1 0 [staple] [staple_stitching]",
                                                                   "B 1 0 [staple,punch,binder] "
                                                                   "[staple_stitching,punching_3_holes,perfect_binding]"}));
             EXPECT_EQ(AnswerText(a, "Quellan.FinisherName"), "UNKNOWN") << "two finishers";
             EXPECT_EQ(AnswerSInt32(a, "Quellan.FinisherBinCount"), 0);
         }},
        {"FinisherInfoList as a text item: -9591", nothing,
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) { SetText(r, kFinishers, "x"); }, -9591,
         [](KRV_TICKET a) { EXPECT_TRUE(HoldsNoItem(a)); }},
        {"no finisher: an empty list", [](devsim::DeviceBuilder& b) { b.attr(601, 2297, V::list8({})); },
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) { SetSInt32List(r, kFinishers, {}); }, 0,
         [](KRV_TICKET a) { EXPECT_EQ(FinisherLines(a), std::vector<std::string>{}); }},
        {"finishing through the mask: staple, punch, inserter",
         [](devsim::DeviceBuilder& b) { b.attr(601, 111, V::flagged({{2150, 1}})); },
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetUnknown(r, "Quellan.FinishingList", kUnknownCodeTextList);
         },
         0,
         [](KRV_TICKET a) {
             EXPECT_EQ(AnswerTextList(a, "Quellan.FinishingList"),
                       (std::vector<std::string>{"staple", "punch", "inserter"}));
         }},
        {"a puncher and a two-bin unit for a finisher without bins",
         [](devsim::DeviceBuilder& b) {
             b.attr(601, 2297, V::list8({V::rec({V::u8(1), V::text(0, ""), V::u8(4), V::bytes(""), V::u8(0)})}))
                 .attr(601, 2163, V::list8({V::rec({V::u8(0), V::text(0, ""), V::u8(10),
                                                    V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}),
                                                    V::bytes(""), V::bytes("")})}));
         },
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetUnknown(r, "Quellan.FinisherName", kUnknownCodeText);
             SetUnknown(r, "Quellan.FinisherBinCount", kUnknownCodeSInt32);
             SetUnknown(r, "Quellan.FinisherPunchType", kUnknownCodeSInt32);
         },
         0,
         [](KRV_TICKET a) {
             EXPECT_EQ(AnswerText(a, "Quellan.FinisherName"), "UNKNOWN") << "an empty name";
             EXPECT_EQ(AnswerSInt32(a, "Quellan.FinisherBinCount"), 2);
             EXPECT_EQ(AnswerSInt32(a, "Quellan.FinisherPunchType"), 7) << "no puncher: the default";
         }},
        {"no forms: empty columns",
         [](devsim::DeviceBuilder& b) { b.object(0x05000001, 1015, 9).object(0x05000002, 1015, 9); },
         [](Xdmr2TableKeysTest&, devsim::Device&, KRV_TICKET r) {
             SetClassUnknown(r, kForms, "DeviceFormListCount", kUnknownCodeSInt32);
             SetClassUnknown(r, kForms, "DeviceFormHandle", kUnknownCodeSInt32List);
         },
         0,
         [](KRV_TICKET a) {
             EXPECT_EQ(AnswerClassSInt32(a, kForms, "DeviceFormListCount"), 0);
             EXPECT_EQ(AnswerClassSInt32List(a, kForms, "DeviceFormHandle"), std::vector<int32_t>{});
         }},
        {"a failed medium-name read, the last read without libraries, returned as it is",
         [](devsim::DeviceBuilder& b) { b.attr(601, 111, V::flagged({{2150, 1}})); },
         [](Xdmr2TableKeysTest&, devsim::Device& dev, KRV_TICKET r) {
             dev.on(Op::ExecuteMethod).status(8).times(3);
             SetClassUnknown(r, kTrays, "TrayName", kUnknownCodeTextList);
         },
         8, [](KRV_TICKET a) { EXPECT_TRUE(HoldsNoItem(a)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        devsim::DeviceBuilder builder = devsim::profileV2();
        c.change(builder);
        devsim::Device& dev = net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        c.ask(*this, dev, request);
        log().clear();
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), c.result);
        c.check(answer);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

}  // namespace


namespace {

void Xdmr2TableKeysTest::AskEveryTable(KRV_TICKET request) {
    SetClassUnknown(request, kTrays, "TrayName", kUnknownCodeTextList);
    SetClassUnknown(request, kBins, "BinName", kUnknownCodeTextList);
    SetUnknown(request, kFinishers, kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinishingList", kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinisherName", kUnknownCodeText);
    SetClassUnknown(request, kBoxes, "FileBoxName", kUnknownCodeTextList);
    SetClassUnknown(request, kBoxes, "FileBoxHasPassword", kUnknownCodeSInt32List);
    AskFiles(request, 4101, std::nullopt,
                  {{"JobName", kUnknownCodeTextList}, {"JobTimeData", kUnknownCodeDataList},
                   {"DocumentTrayNumber", kUnknownCodeSInt32List}});
    SetClassUnknown(request, kForms, "DeviceFormName", kUnknownCodeTextList);
    SetClassUnknown(request, kForms, "DeviceFormNameTime", kUnknownCodeDataList);
}

TEST_F(Xdmr2TableKeysTest, EveryTableKeyWithoutMemory) {
    devsim::Device& dev = net().add(devsim::profileV2());
    StoredJob(dev, 4101, "Open scan");
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    AskEveryTable(request);
    // The answer holds every key or none of a key's columns: a run that fails leaves each table whole
    // or absent.
    const auto getInfoOnce = [&](bool* whole) {
        KRV_TICKET answer = nullptr;
        const KRV_STATUS created = KRV_TicketCreate(&answer);
        if (created != 0) {
            return created;
        }
        const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
        if (whole) {
            const auto names = AnswerClassTextList(answer, kTrays, "MediumName");
            *whole = !names || names->size() == 3;
        }
        KRV_TicketDispose(answer);
        return result;
    };
    ASSERT_EQ(getInfoOnce(nullptr), 0) << "the masks loaded before the walk";
    devsim::Counters oneBinding;
    oneBinding.bindings = 1;
    WalkAllocationFailures(
        [&] {
            bool whole = true;
            const KRV_STATUS result = getInfoOnce(&whole);
            // 9: the attribute read's fallbacks ending on a list the device cannot page, which the tray
            // key hands on unfolded.
            EXPECT_TRUE(result == 0 || result == -108 || result == 10554 || result == 15851 || result == -32759 ||
                        result == 9)
                << result;
            EXPECT_TRUE(whole);
            EXPECT_EQ(net().counters(), oneBinding) << "the client holds no answer";
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= 40; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        const KRV_STATUS result = getInfoOnce(nullptr);
        net().failAlloc(0);
        EXPECT_TRUE(result == 0 || result == -32759 || result == 9) << result;
        EXPECT_EQ(net().counters(), oneBinding);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2TableKeysTest, BadValuesAndLyingLengthsLeaveTheKeyOut) {
    struct Case {
        const char* what;
        std::function<void(devsim::DeviceBuilder&)> change;
        std::function<void(devsim::Device&)> fault;
        std::function<void(KRV_TICKET)> check;
    };
    const Case cases[] = {
        {"a tray list of mistyped entries",
         [](devsim::DeviceBuilder& b) { b.attr(601, 2150, devsim::Bad::list(2, devsim::Bad::uint(1))); },
         [](devsim::Device&) {},
         [](KRV_TICKET a) { EXPECT_EQ(AnswerClassSInt32(a, kTrays, "TrayCount"), std::nullopt); }},
        {"a bin list of a record too short",
         [](devsim::DeviceBuilder& b) { b.attr(601, 2153, devsim::Bad::rec({devsim::Bad::uint(1)})); },
         [](devsim::Device&) {},
         [](KRV_TICKET a) { EXPECT_EQ(AnswerClassTextList(a, kBins, "Quellan.BinName"), std::nullopt); }},
        {"a finisher list whose length lies", [](devsim::DeviceBuilder&) {},
         [](devsim::Device& dev) { dev.on(Op::Get2).attr(2297).lieLength(devsim::Field::DataLength, -3).always(); },
         [](KRV_TICKET a) {
             const auto lines = FinisherLines(a);
             EXPECT_TRUE(!lines || *lines == std::vector<std::string>{"Finisher-1 2 2 [staple,punch] "
                                                                      "[staple_stitching,punching_2_holes]"});
         }},
        {"a finishing list whose count lies: its bits left out, the inserter kept",
         [](devsim::DeviceBuilder& b) { b.attr(601, 111, V::flagged({{2150, 1}})); },
         [](devsim::Device& dev) { dev.on(Op::Get2).attr(2054).lieLength(devsim::Field::Count, 2).always(); },
         [](KRV_TICKET a) {
             const auto names = AnswerTextList(a, "Quellan.FinishingList");
             EXPECT_TRUE(!names || *names == std::vector<std::string>{"inserter"});
         }},
        {"a unit list of mistyped units: benign, the finisher still named",
         [](devsim::DeviceBuilder& b) { b.attr(601, 2163, devsim::Bad::list(1, devsim::Bad::octets(3))); },
         [](devsim::Device&) {},
         [](KRV_TICKET a) { EXPECT_EQ(AnswerText(a, "Quellan.FinisherName"), "Finisher-1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        devsim::DeviceBuilder builder = devsim::profileV2();
        c.change(builder);
        devsim::Device& dev = net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        AskEveryTable(request);
        c.fault(dev);
        KRV_TICKET answer = NewTicket();
        const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
        EXPECT_TRUE(result == 0 || result == 9) << result;
        c.check(answer);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

}  // namespace
