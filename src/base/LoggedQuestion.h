#pragma once

#include <string>

#include "base/UserInterface.h"

namespace kavel {

// Offers `message` to the log at `level`; only when no log took it is the
// question asked. A logged question takes its default answer, which is how an
// unattended run answers.
DialogAnswer AskUnlessLogged(UserInterface& ui, const std::string& message, int level, const std::string& question,
                             const std::string& caption, DialogButtons buttons, DialogIcon icon,
                             DialogAnswer defaultAnswer);

}  // namespace kavel
