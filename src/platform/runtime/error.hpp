#pragma once
// The runtime's own error: raised by empty references and out-of-range list
// reads, caught by the guard around every call into a behaviour.
#include <stdexcept>
#include <string>

namespace vr {

class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void raise(const std::string& what);

}  // namespace vr
