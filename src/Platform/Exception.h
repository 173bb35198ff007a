#pragma once
// The error the game raises: it carries only a message text.

#include <exception>
#include <string>

namespace Platform {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

}  // namespace Platform
