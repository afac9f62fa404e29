// Functions of the system's libraries looked up at run time, for what the program needs only
// now and then, or only on Windows versions that have it.
#pragma once

#include <windows.h>

// A library from the system folder only, never one that happens to lie beside the program;
// nullptr where it is missing, or where the loader cannot be told where to look (Windows 7
// without its 2011 loader update).
inline HMODULE loadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// `name` in `library` as a function of type Function; nullptr if either is missing.
template <typename Function>
Function lookUp(HMODULE library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
