// The comparisons of the version-1 model rules.
#include "plugin_v1/Xdmr1ModelRules.h"

#include <cstring>

#include "plist/StrUtil.h"

namespace {

// A Pascal string keeps its length in one byte, so 255 characters is the limit and a full string
// takes 256 bytes.
constexpr size_t kPascalMax = 255;

// The fixed name as a Pascal string; names longer than a Pascal string holds are cut (none is).
void ToPascal(std::string_view text, uint8_t* pascal) {
    const size_t length = text.size() < kPascalMax ? text.size() : kPascalMax;
    pascal[0] = static_cast<uint8_t>(length);
    std::memcpy(pascal + 1, text.data(), length);
}

}  // namespace

const Xdmr1ModelRule* xdmr1ModelRule(uint8_t number) {
    for (const Xdmr1ModelRule& rule : kXdmr1ModelRules) {
        if (rule.number == number) {
            return &rule;
        }
    }
    return nullptr;
}

bool xdmr1NameIs(const uint8_t* pascalName, std::string_view fixed) {
    if (!pascalName) {
        return false;
    }
    uint8_t pascal[kPascalMax + 1] = {};
    ToPascal(fixed, pascal);
    return PStrCompare(pascalName, pascal) == 0;
}

bool xdmr1NameHasPrefix(const uint8_t* pascalName, std::string_view prefix) {
    // The length test comes first so that memcmp reads only characters the name really holds: a
    // 1-character name is refused for the prefix "Tz" without a comparison.
    if (!pascalName || pascalName[0] < prefix.size()) {
        return false;
    }
    return std::memcmp(pascalName + 1, prefix.data(), prefix.size()) == 0;
}

bool xdmr1ModelRuleMatches(uint8_t number, const uint8_t* pascalName) {
    const Xdmr1ModelRule* rule = xdmr1ModelRule(number);
    if (!rule || !pascalName) {
        return false;
    }
    switch (rule->comparison) {
        case Xdmr1Comparison::kExact:
            for (std::string_view name : rule->names) {
                // Unused slots of the array are empty views; without this test an empty model name
                // would match the first of them.
                if (!name.empty() && xdmr1NameIs(pascalName, name)) {
                    return true;
                }
            }
            return false;
        case Xdmr1Comparison::kPrefix:
            return xdmr1NameHasPrefix(pascalName, rule->names[0]);
        case Xdmr1Comparison::kPrefixNotExcept:
            // Under rule 9 "Tz880" passes and "Tz7729-7740" does not, but the same name with an
            // appended space passes, because its length byte is 12 and not 11.
            return xdmr1NameHasPrefix(pascalName, rule->names[0]) && !xdmr1NameIs(pascalName, rule->except);
    }
    return false;
}
