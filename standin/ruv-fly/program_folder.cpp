#include "program_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace ruv_fly {

std::string ProgramFolder() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length < MAX_PATH ? length : 0);
    const auto separator = file.find_last_of("\\/");
#else
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    const std::string file(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    const auto separator = file.find_last_of('/');
#endif
    return separator == std::string::npos ? "./" : file.substr(0, separator + 1);
}

}  // namespace ruv_fly
