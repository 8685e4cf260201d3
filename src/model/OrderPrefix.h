#pragma once

#include <optional>
#include <string>

namespace kavel {

// File names can carry the image's place in the gallery and its state in
// front: digits, an optional "x" for an inactive image, then "-"
// ("007-beach.jpg", "007x-beach.jpg"). Letter case is ignored. The rest of
// the name is taken whole, whatever characters it holds.

// The name without its order prefix, when it has one ("^\d+x?-(.+)").
std::optional<std::string> NameWithoutOrderPrefix(const std::string& name);

// Names that load inactive ("^\d*x-.+"): the digits are optional here, so
// "x-beach.jpg" loads inactive although it carries no order prefix.
bool IsInactiveName(const std::string& name);

}  // namespace kavel
