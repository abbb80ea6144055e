// The built library's export table holds exactly the names of tests/exports/exported_names.txt: the
// dynamic symbols of the Linux shared library, the export directory of the Windows DLL. Read from the
// file itself, so that a name missing from the .def file or the version script, or one too many, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export_names.h"

namespace {

// Bounded little-endian reads from a file image; any read past the end gives nothing.
class Image {
public:
    // Takes the bytes by value and moves them in, so the image owns its copy and the file can be
    // closed afterwards.
    explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // The width is compared with what remains after the offset, because offset + width could wrap
    // around for a huge offset taken from a damaged header. A width of 0 succeeds with 0 at any
    // offset up to the end, which ElfExports uses as a plain bounds check.
    std::optional<uint64_t> Read(uint64_t offset, unsigned width) const {
        if (offset > bytes_.size() || width > bytes_.size() - offset) {
            return std::nullopt;
        }
        uint64_t value = 0;
        // Goes from the highest byte down, so the result doesn't depend on the byte order of the
        // machine: 7F 45 4C 46 gives 0x464C457F.
        for (unsigned i = width; i > 0; --i) {
            value = (value << 8) | bytes_[offset + i - 1];
        }
        return value;
    }
    // Reads up to a terminating zero byte. Text that runs to the end of the file without one gives
    // nothing, not a cut-off name.
    std::optional<std::string> Text(uint64_t offset) const {
        std::string text;
        for (uint64_t i = offset; i < bytes_.size(); ++i) {
            if (bytes_[i] == 0) {
                return text;
            }
            text.push_back(static_cast<char>(bytes_[i]));
        }
        return std::nullopt;
    }

private:
    std::vector<uint8_t> bytes_;
};

// Gives nothing only when the file can't be opened. An empty file gives an empty image, which the
// signature checks of the readers then turn down.
std::optional<Image> Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Image(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
}

#if !defined(_WIN32)
// The defined global and weak symbols of a 64-bit ELF file's dynamic symbol table.
std::optional<std::set<std::string>> ElfExports(const Image& elf) {
    // The section type SHT_DYNSYM of the ELF format.
    constexpr uint32_t kDynSym = 11;
    // Place, entry size and number of the section headers, at their fixed offsets in the 64-bit
    // ELF header.
    const auto sectionTable = elf.Read(0x28, 8);
    const auto entrySize = elf.Read(0x3A, 2);
    const auto sections = elf.Read(0x3C, 2);
    // An empty optional compares unequal to any number, so a file too short for its signature or
    // class byte is refused here as well. Class 2 means 64-bit, which the offsets used here depend
    // on.
    if (elf.Read(0, 4) != 0x464C457Fu || elf.Read(4, 1) != 2u || !sectionTable || !entrySize || !sections) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < *sections; ++i) {
        const uint64_t header = *sectionTable + i * *entrySize;
        if (elf.Read(header + 4, 4) != kDynSym) {
            continue;
        }
        const auto offset = elf.Read(header + 0x18, 8);
        const auto size = elf.Read(header + 0x20, 8);
        const auto link = elf.Read(header + 0x28, 4);
        const auto symbolSize = elf.Read(header + 0x38, 8);
        // The link field of a dynamic symbol section is the index of its string table section. The
        // name offsets of the symbols count from the start of that table.
        const auto strings = link ? elf.Read(*sectionTable + *link * *entrySize + 0x18, 8) : std::nullopt;
        // An entry size of 0 must be refused, because the loop below would never advance.
        if (!offset || !size || !symbolSize || *symbolSize == 0 || !strings) {
            return std::nullopt;
        }
        std::set<std::string> names;
        // Takes whole entries only: with 24-byte entries, a size of 72 gives the three at 0, 24
        // and 48.
        for (uint64_t at = *offset; at + *symbolSize <= *offset + *size; at += *symbolSize) {
            const auto nameOffset = elf.Read(at, 4);
            const auto info = elf.Read(at + 4, 1);
            const auto sectionIndex = elf.Read(at + 6, 2);
            if (!nameOffset || !info || !sectionIndex) {
                return std::nullopt;
            }
            // The high four bits of the info byte hold the binding: 0 is local, 1 global and 2
            // weak. An info byte of 0x12 is therefore a global symbol.
            const uint64_t binding = *info >> 4;
            if (*sectionIndex == 0 || (binding != 1 && binding != 2)) {
                continue;  // undefined, or local
            }
            // A name that can't be read fails the whole table, so that a damaged file isn't taken
            // for one with fewer exports.
            const auto name = elf.Read(*strings + *nameOffset, 0) ? elf.Text(*strings + *nameOffset) : std::nullopt;
            if (!name) {
                return std::nullopt;
            }
            names.insert(*name);
        }
        return names;
    }
    return std::nullopt;
}

#else
// The names of a PE32+ file's export directory.
std::optional<std::set<std::string>> PeExports(const Image& pe) {
    const auto peOffset = pe.Read(0x3C, 4);
    // The two signatures "MZ" and "PE", read as little-endian numbers. The second stands where the
    // field at 0x3C points.
    if (pe.Read(0, 2) != 0x5A4Du || !peOffset || pe.Read(*peOffset, 4) != 0x4550u) {
        return std::nullopt;
    }
    // The 20-byte COFF header follows the 4-byte signature, and the optional header follows that.
    const uint64_t coff = *peOffset + 4;
    const auto sections = pe.Read(coff + 2, 2);
    const auto optionalSize = pe.Read(coff + 16, 2);
    const uint64_t optional = coff + 20;
    // The first data directory entry, the one for exports, is at 112 only in the PE32+ layout,
    // hence the check for 0x20B.
    const auto exportRva = pe.Read(optional + 112, 4);
    if (pe.Read(optional, 2) != 0x20Bu || !sections || !optionalSize || !exportRva) {
        return std::nullopt;
    }
    // A relative virtual address as a file offset, through the section that holds it.
    auto fileOffset = [&](uint64_t rva) -> std::optional<uint64_t> {
        for (uint64_t i = 0; i < *sections; ++i) {
            // The 40-byte section headers start after the optional header, whose length is taken
            // from the file.
            const uint64_t section = optional + *optionalSize + i * 40;
            const auto virtualSize = pe.Read(section + 8, 4);
            const auto virtualAddress = pe.Read(section + 12, 4);
            const auto rawOffset = pe.Read(section + 20, 4);
            if (virtualSize && virtualAddress && rawOffset && rva >= *virtualAddress &&
                rva < *virtualAddress + *virtualSize) {
                // With a section at address 0x3000 whose data starts at file offset 0x2400,
                // address 0x3010 becomes 0x2410.
                return rva - *virtualAddress + *rawOffset;
            }
        }
        return std::nullopt;
    };
    const auto directory = fileOffset(*exportRva);
    // Number of names and address of the name table. Functions exported by ordinal alone have no
    // entry there and aren't seen.
    const auto count = directory ? pe.Read(*directory + 24, 4) : std::nullopt;
    const auto namesRva = directory ? pe.Read(*directory + 32, 4) : std::nullopt;
    const auto namesAt = namesRva ? fileOffset(*namesRva) : std::nullopt;
    if (!count || !namesAt) {
        return std::nullopt;
    }
    std::set<std::string> names;
    for (uint64_t i = 0; i < *count; ++i) {
        // Each table entry is itself a 4-byte relative address, so it needs its own translation
        // before the text can be read.
        const auto nameRva = pe.Read(*namesAt + 4 * i, 4);
        const auto nameAt = nameRva ? fileOffset(*nameRva) : std::nullopt;
        const auto name = nameAt ? pe.Text(*nameAt) : std::nullopt;
        if (!name) {
            return std::nullopt;
        }
        names.insert(*name);
    }
    return names;
}
#endif

TEST(ExportTableTest, TheLibraryExportsExactlyThePinnedNames) {
    std::set<std::string> pinned;
    for (const char* const* name = kKrvExportNames; *name; ++name) {
        // The set would swallow a repeated name silently, so the result of the insert is checked.
        EXPECT_TRUE(pinned.insert(*name).second) << *name << " is listed twice";
    }
#if defined(_WIN32)
    const std::string path = std::string(KRV_TEST_BIN_DIR) + "/krvsrvc.dll";
    const auto image = Load(path);
    ASSERT_TRUE(image) << path;
    const auto exported = PeExports(*image);
#else
    const std::string path = std::string(KRV_TEST_BIN_DIR) + "/libkrvsrvc.so";
    const auto image = Load(path);
    ASSERT_TRUE(image) << path;
    const auto exported = ElfExports(*image);
#endif
    ASSERT_TRUE(exported) << "no export table could be read from " << path;
    std::vector<std::string> missing, extra;
    // Both ranges must be sorted the same way, which std::set provides. With A and B pinned and B
    // and C exported, A is missing and C is extra.
    std::set_difference(pinned.begin(), pinned.end(), exported->begin(), exported->end(), std::back_inserter(missing));
    std::set_difference(exported->begin(), exported->end(), pinned.begin(), pinned.end(), std::back_inserter(extra));
    for (const std::string& name : missing) {
        ADD_FAILURE() << name << " is not exported";
    }
    for (const std::string& name : extra) {
        ADD_FAILURE() << name << " is exported but not in exported_names.txt";
    }
}

}  // namespace
