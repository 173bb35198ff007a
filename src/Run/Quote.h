#pragma once
// Text from the user, quoted in a one-line message: a short prefix only,
// with every byte that would not show as itself written as \xNN.

#include <string>

namespace Run {

std::string Quote(const std::string& text);

}  // namespace Run
