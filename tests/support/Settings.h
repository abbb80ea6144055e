// Sets the environment variables that the library reads its settings from.
#pragma once

#include <cstdlib>
#include <string>

// Sets the setting `name` to value; an empty value removes it.
inline void SetSetting(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());  // an empty value removes it
#else
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
#endif
}
