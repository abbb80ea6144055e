// The version-1 model rules: the fixed model, component, option and unit names that a few device
// models are known by, and the table of the places that compare with them. Every comparison sees the
// model name as it was read (including a space that the model read may append).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The fixed names, compared as Pascal strings (the length byte included).
inline constexpr std::string_view kXdmr1ModelTz880 = "Tz880";
inline constexpr std::string_view kXdmr1ModelTz4460 = "Tz4460";
inline constexpr std::string_view kXdmr1ModelTz6624 = "Tz6624";
inline constexpr std::string_view kXdmr1ModelTz9913 = "Tz9913";
inline constexpr std::string_view kXdmr1ModelTz3071 = "Tz3071-3972";
inline constexpr std::string_view kXdmr1ModelTz3071s = "Tz3071s-3972s";
inline constexpr std::string_view kXdmr1ModelTz7729 = "Tz7729-7740";
inline constexpr std::string_view kXdmr1ModelTz8816 = "Tz8816-8830";
inline constexpr std::string_view kXdmr1ModelWv318 = "Wv318 KVRD-D2";
inline constexpr std::string_view kXdmr1PrefixTz = "Tz";
inline constexpr std::string_view kXdmr1PrefixBrimoBeam = "BRIMO BEAM";
inline constexpr std::string_view kXdmr1ComponentKvrd = "KVRD";
inline constexpr std::string_view kXdmr1FontVx7 = "VX-7";
inline constexpr std::string_view kXdmr1FontVxKb = "VX-KB";
inline constexpr std::string_view kXdmr1FontDvxK7 = "DVX-K7";

// How a rule compares a name with its fixed names.
enum class Xdmr1Comparison : uint8_t {
    kExact,            // the whole Pascal string, length byte included
    kPrefix,           // the first n characters, for names of at least n characters only
    kPrefixNotExcept,  // a prefix comparison with the first name, and not exactly the exception
};

// What a rule looks at.
enum class Xdmr1RuleSubject : uint8_t {
    kModelName,
    kFontOption,
    kUnitName,
};

inline constexpr size_t kXdmr1RuleNamesMax = 8;

struct Xdmr1ModelRule {
    uint8_t number;
    Xdmr1RuleSubject subject;
    Xdmr1Comparison comparison;
    std::array<std::string_view, kXdmr1RuleNamesMax> names;  // empty views end the list
    std::string_view except;                                 // for kPrefixNotExcept
    std::string_view effect;
};

// The rules in their numbering; the layer named in each effect applies it.
inline constexpr std::array<Xdmr1ModelRule, 14> kXdmr1ModelRules = {{
    {1, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact,
     {kXdmr1ModelTz6624, kXdmr1ModelTz9913, kXdmr1ModelTz880}, {},
     "model read: a KVRD component of second version part 4096 or more appends a space to the name"},
    {2, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz7729}, {},
     "session open: reduced mode on protocol address type 7"},
    {3, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz4460, kXdmr1ModelWv318}, {},
     "file-box test: boxes count as supported when the capability reads answer 7, 8 or 9"},
    {4, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz7729}, {},
     "file-box list: no ListFiles request, 64 fixed boxes"},
    {5, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz4460, kXdmr1ModelWv318}, {},
     "file-box list: 100 fixed boxes after ListFiles answered 7, 8 or 9"},
    {6, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact,
     {kXdmr1ModelTz3071, kXdmr1ModelTz4460, kXdmr1ModelTz8816, kXdmr1ModelTz6624, kXdmr1ModelTz3071s}, {},
     "option units: the font option named by font probes"},
    {7, Xdmr1RuleSubject::kFontOption, Xdmr1Comparison::kExact, {kXdmr1FontVxKb, kXdmr1FontDvxK7}, {},
     "font list: the extended font set"},
    {8, Xdmr1RuleSubject::kFontOption, Xdmr1Comparison::kExact, {kXdmr1FontVx7, kXdmr1FontVxKb}, {},
     "font list by numbered items: extra font bits"},
    {9, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kPrefixNotExcept, {kXdmr1PrefixTz}, kXdmr1ModelTz7729,
     "printer state and component-state events: online forced to 1"},
    {10, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz3071}, {},
     "finishing: the component list chooses the unit-code source"},
    {11, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelTz4460}, {},
     "finishing: the unit-code source"},
    {12, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kPrefix, {kXdmr1PrefixBrimoBeam}, {},
     "finishing: the option source"},
    {13, Xdmr1RuleSubject::kModelName, Xdmr1Comparison::kExact, {kXdmr1ModelWv318}, {},
     "fax board: attribute 76 of class 503 in place of the component list"},
    {14, Xdmr1RuleSubject::kUnitName, Xdmr1Comparison::kExact,
     {"Morvek Perf Module-Q1", "Morvek Perf Module-Q2", "Morvek Perf Module-Q3", "Morvek Perf Module-Q4",
      "Morvek Perf Module-Q5", "Morvek Perf Module-Q6", "Morvek Perf Module-Q7", "Morvek Perf Module-Q8"},
     {}, "punch type: from the puncher unit's name"},
}};

// The rule of a number (1 to 14); null for another.
const Xdmr1ModelRule* xdmr1ModelRule(uint8_t number);
// Whether the Pascal name is exactly the fixed name (PStrCompare, the length byte included).
bool xdmr1NameIs(const uint8_t* pascalName, std::string_view fixed);
// Whether the Pascal name begins with the prefix; names shorter than the prefix never do.
bool xdmr1NameHasPrefix(const uint8_t* pascalName, std::string_view prefix);
// Whether rule number's comparison holds for the Pascal name (a model, font option or unit name, as
// the rule's subject says); false for a null name or an unknown rule.
bool xdmr1ModelRuleMatches(uint8_t number, const uint8_t* pascalName);
