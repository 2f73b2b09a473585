#pragma once
// Shared by the fuzz targets: a private scratch folder for the process and a
// quiet log (lines go to /dev/null instead of stderr, and memory is cleared
// between inputs so one input's lines never decide another's outcome).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/runtime/log.hpp"

namespace vr::fuzz {

// Fails the run with a message: a broken promise counts like a crash.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// A scratch folder made once per process and removed when it exits.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "veloroad-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) broken("cannot make a scratch folder");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

// An empty folder under scratch() for one input.
inline std::filesystem::path freshFolder(std::string_view name) {
    std::filesystem::path dir = scratch() / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) broken("cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void quietLog() {
    // A fresh file each time (a run of the whole app closes it): the log
    // takes regular files only, and this one never grows past one input.
    std::filesystem::path file = scratch() / "quiet.log";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    log::openFile(file.string());
    log::setEcho(false);
    log::clear();
}

inline std::string_view bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vr::fuzz
