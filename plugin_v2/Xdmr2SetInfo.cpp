// The version-2 SetInfo handlers over the setters.
#include "plugin_v2/Xdmr2SetInfo.h"

#include <cstdint>

#include "plist/DataObject.h"
#include "plugin_common/ControlKeys.h"
#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2DeviceSetters.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

using plugin::FoldResult;
using plugin::kKeyAbsent;

constexpr uint32_t kClassDevice = 101;
constexpr uint16_t kDefaultCode = 3;
constexpr uint16_t kAttrJobName = 4;
constexpr uint16_t kAttrFileBoxName = 10601;
constexpr size_t kPascalBytes = 256;
constexpr int32_t kCalibrationMissing = kXdmr2SetterMissingArgument;

// One settable text of the device: its attribute and the keys of its text, code and data forms (no
// data form where the key is null).
struct SettableName {
    uint16_t attribute;
    const char* text;
    const char* code;
    const char* data;
};

constexpr SettableName kManagerNames[] = {
    {1017, "Quellan.ManagerName", "Quellan.ManagerNameCode", "Quellan.ManagerNameByData"},
    {1018, "Quellan.ManagerTelephoneNumber", "Quellan.ManagerTelephoneNumberCode",
     "Quellan.ManagerTelephoneNumberByData"},
    {1019, "Quellan.ManagerComments", "Quellan.ManagerCommentsCode", "Quellan.ManagerCommentsByData"},
};
constexpr SettableName kDeviceNames[] = {
    {1035, "Quellan.DeviceName", "Quellan.DeviceNameCode", "Quellan.DeviceNameByData"},
    {1073, "Quellan.DeviceMaker", "Quellan.DeviceMakerCode", nullptr},
    {1039, "Quellan.DeviceLocations", "Quellan.DeviceLocationsCode", "Quellan.DeviceLocationsByData"},
};

// The character-set code of a name: the value of its code key, else 3. *read is the reading result.
uint16_t ReadCode(ObjHeader* request, const char* key, intptr_t* read) {
    int32_t value = 0;
    *read = plugin::ReadSInt32(request, key, &value);
    return *read == 0 ? static_cast<uint16_t>(value) : kDefaultCode;
}

// One form of a name as the device receives it. For the text form the request's text as a Pascal
// string (the system code page, cut to 255 bytes without splitting a double-byte character); for the
// data form its first 255 bytes. The result says what came of it.
enum class Form : uint8_t {
    kAbsent,      // the key is not there (or holds nothing): nothing to send
    kReady,       // *pascal holds the value
    kUnusable,    // a text that could not be made a Pascal string
    kFailed,      // the key could not be read: *failure
};

Form ReadTextForm(ObjHeader* request, const char* key, uint8_t* pascal, intptr_t* failure) {
    pascal[0] = 0;
    ObjHeader* text = nullptr;
    const intptr_t read = plugin::ReadText(request, key, &text);
    if (read == kKeyAbsent || (read == 0 && !text)) {
        return Form::kAbsent;
    }
    if (read != 0) {
        *failure = read;
        return Form::kFailed;
    }
    return plugin::TextToPascal(text, pascal) ? Form::kReady : Form::kUnusable;
}

Form ReadDataForm(ObjHeader* request, const char* key, uint8_t* pascal, intptr_t* failure) {
    pascal[0] = 0;
    if (!key) {
        return Form::kAbsent;
    }
    ObjHeader* data = nullptr;
    const intptr_t read = plugin::ReadData(request, key, &data);
    if (read == kKeyAbsent || (read == 0 && !data)) {
        return Form::kAbsent;
    }
    if (read != 0) {
        *failure = read;
        return Form::kFailed;
    }
    plugin::DataToPascal(data, pascal);
    ObjRelease(data);
    return Form::kReady;
}

// The names of a table in order, each its text form then its data form; the first non-zero result,
// folded, ends the walk. A text that cannot be made a Pascal string ends it with its code key's
// reading result when that does not fold to 0.
template <size_t N>
intptr_t ApplyNames(Xdmr2Session* session, ObjHeader* request, const SettableName (&names)[N]) {
    uint8_t pascal[kPascalBytes];
    for (const SettableName& name : names) {
        for (int dataForm = 0; dataForm < 2; ++dataForm) {
            intptr_t failure = 0;
            const Form form = dataForm ? ReadDataForm(request, name.data, pascal, &failure)
                                       : ReadTextForm(request, name.text, pascal, &failure);
            if (form == Form::kAbsent) {
                continue;
            }
            if (form == Form::kFailed) {
                return FoldResult(failure);
            }
            intptr_t codeRead = 0;
            const uint16_t code = ReadCode(request, name.code, &codeRead);
            if (form == Form::kUnusable) {
                if (FoldResult(codeRead) != 0) {
                    return FoldResult(codeRead);
                }
                continue;
            }
            const intptr_t result =
                FoldResult(xdmr2SetNameAttribute(session, kClassDevice, name.attribute, code, pascal, 0));
            if (result != 0) {
                return result;
            }
        }
    }
    return 0;
}

intptr_t ApplyManagerInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader*) {
    return ApplyNames(session, request, kManagerNames);
}

intptr_t ApplyDeviceInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader*) {
    return ApplyNames(session, request, kDeviceNames);
}

constexpr const char* kCalibrationKeys[kXdmr2CalibrationColours] = {
    "Quellan.BlackCalibration",     "Quellan.CyanCalibration",         "Quellan.MagentaCalibration",
    "Quellan.YellowCalibration",    "Quellan.LightCyanCalibration",    "Quellan.LightMagentaCalibration",
};

intptr_t ApplyCalibration(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kCalibrationMissing;
    }
    uint16_t values[kXdmr2CalibrationColours] = {};
    const uint16_t* given[kXdmr2CalibrationColours] = {};
    bool any = false;
    for (size_t i = 0; i < kXdmr2CalibrationColours; ++i) {
        int32_t value = 0;
        const intptr_t read = plugin::ReadSInt32(request, kCalibrationKeys[i], &value);
        if (read == kKeyAbsent) {
            continue;
        }
        if (read != 0) {
            return FoldResult(read);
        }
        values[i] = static_cast<uint16_t>(value);
        given[i] = &values[i];
        any = true;
    }
    return any ? FoldResult(xdmr2SetCalibrationValues(session, given)) : 0;
}

template <const char* Key, int32_t (*Set)(Xdmr2Session*, uint32_t, const uint32_t*)>
intptr_t ApplyList(Xdmr2Session* session, ObjHeader* request, ObjHeader*) {
    plugin::SInt32List values;
    const intptr_t read = plugin::ReadSInt32List(request, Key, &values);
    if (read != 0) {
        return FoldResult(read);
    }
    return values.count() == 0 ? 0 : FoldResult(Set(session, values.count(), values.data()));
}

constexpr char kKeyPrintAdjustment[] = "Quellan.PrintAdjustment";
constexpr char kKeyDetailMedia[] = "Quellan.ZKEDetailMedia";
constexpr char kKeyPreInfo[] = "Quellan.ZKEPreInfo";
constexpr char kKeyMediaListNumber[] = "Quellan.ZKEMediaListNumber";

intptr_t ApplyMediaListNumber(Xdmr2Session* session, ObjHeader* request, ObjHeader*) {
    int32_t number = 0;
    const intptr_t read = plugin::ReadSInt32(request, kKeyMediaListNumber, &number);
    if (read != 0) {
        return FoldResult(read);
    }
    return FoldResult(xdmr2SetMediaListNumber(session, static_cast<uint8_t>(number & 0xFF)));
}

constexpr char kKeyJobHandle[] = "Quellan.JobHandle";
constexpr char kKeyJobName[] = "Quellan.JobName";
constexpr char kKeyJobNameCode[] = "Quellan.JobNameCode";
constexpr char kKeyJobNameByData[] = "Quellan.JobNameByData";
constexpr char kKeyFileBoxHandle[] = "Quellan.FileBoxHandle";
constexpr char kKeyFileBoxName[] = "Quellan.FileBoxName";
constexpr char kKeyFileBoxNameCode[] = "Quellan.FileBoxNameCode";
constexpr char kKeyFileBoxNameByData[] = "Quellan.FileBoxNameByData";
constexpr char kKeyFileBoxPassword[] = "Quellan.FileBoxPassword";

// The name of one object (a job's or a file box's): each form present is sent with the code of the
// code key (else 3) and the extra, and report(status) runs after it (a failed report ends the handler
// with its status). The handler's result is the data form's status; when the data form is absent it
// is the text form's where textCounts says so (a job: a refused name is never answered 0), else 0 (a
// file box, whose statuses reach the host through the report). A key that cannot be read ends it with
// its reading result.
template <class Report>
intptr_t ApplyObjectName(Xdmr2Session* session, ObjHeader* request, uint32_t object, uint16_t attribute,
                         const char* textKey, const char* codeKey, const char* dataKey, uint32_t extra,
                         bool textCounts, Report&& report) {
    uint8_t pascal[kPascalBytes];
    intptr_t result = 0;
    for (int dataForm = 0; dataForm < 2; ++dataForm) {
        intptr_t failure = 0;
        const Form form = dataForm ? ReadDataForm(request, dataKey, pascal, &failure)
                                   : ReadTextForm(request, textKey, pascal, &failure);
        if (form == Form::kAbsent || form == Form::kUnusable) {
            continue;
        }
        if (form == Form::kFailed) {
            return FoldResult(failure);
        }
        intptr_t codeRead = 0;
        const uint16_t code = ReadCode(request, codeKey, &codeRead);
        const int32_t status = xdmr2SetNameAttribute(session, object, attribute, code, pascal, extra);
        const intptr_t reported = report(status);
        if (reported != 0) {
            return FoldResult(reported);
        }
        if (dataForm || textCounts) {
            result = status;
        }
    }
    return FoldResult(result);
}

intptr_t ApplyJobName(Xdmr2Session* session, ObjHeader* request, ObjHeader*) {
    int32_t job = 0;
    const intptr_t read = plugin::ReadSInt32(request, kKeyJobHandle, &job);
    if (read != 0) {
        return FoldResult(read);
    }
    return ApplyObjectName(session, request, static_cast<uint32_t>(job), kAttrJobName, kKeyJobName, kKeyJobNameCode,
                           kKeyJobNameByData, 0, true, [](int32_t) -> intptr_t { return 0; });
}

intptr_t ApplyFileBoxName(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t box = 0;
    intptr_t read = plugin::ReadSInt32(request, kKeyFileBoxHandle, &box);
    if (read != 0) {
        return FoldResult(read);
    }
    plugin::SInt32List passwords;
    read = plugin::ReadSInt32List(request, kKeyFileBoxPassword, &passwords);
    if (read != 0 && read != kKeyAbsent) {
        return FoldResult(read);
    }
    // The status of each form goes to the host.
    return ApplyObjectName(session, request, static_cast<uint32_t>(box), kAttrFileBoxName, kKeyFileBoxName,
                           kKeyFileBoxNameCode, kKeyFileBoxNameByData, passwords.at(0, 0), false,
                           [&](int32_t status) { return plugin::WriteControlResult(answer, status); });
}

}  // namespace

namespace {

template <intptr_t (*Handler)(Xdmr2Session*, ObjHeader*, ObjHeader*)>
constexpr auto Checked = plugin::NullChecked<Xdmr2Session, Handler>;

}  // namespace

const plugin::HandlerRow<Xdmr2Session> kXdmr2SetHandlers[kXdmr2SetHandlerCount] = {
    {"Quellan.ManagerName", Checked<ApplyManagerInfo>},
    {"Quellan.DeviceName", Checked<ApplyDeviceInfo>},
    {"Quellan.BlackCalibration", plugin::NullChecked<Xdmr2Session, ApplyCalibration, kCalibrationMissing>},
    {kKeyPrintAdjustment, Checked<ApplyList<kKeyPrintAdjustment, xdmr2SetPrintAdjustment>>},
    {kKeyDetailMedia, Checked<ApplyList<kKeyDetailMedia, xdmr2SetDetailMedia>>},
    {kKeyPreInfo, Checked<ApplyList<kKeyPreInfo, xdmr2SetPreInfo>>},
    {kKeyMediaListNumber, Checked<ApplyMediaListNumber>},
    {kKeyJobName, Checked<ApplyJobName>},
    {kKeyFileBoxName, Checked<ApplyFileBoxName>},
};
