#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Ondrel {

// Every platform failure of the framework is reported as one of these.
class CException : public std::runtime_error {
public:
    explicit CException(const std::string& message) : std::runtime_error(message) {}
};

// A failed device or input call, with its result code.
class CDirectXException : public CException {
public:
    CDirectXException(const std::string& message, int32_t result) : CException(message), m_result(result) {}
    int32_t Result() const { return m_result; }

private:
    int32_t m_result;
};

}  // namespace Ondrel
