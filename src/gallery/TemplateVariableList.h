#pragma once

#include <string>
#include <vector>

namespace kavel {

// The variables profile code can use, in groups for a menu that inserts
// them. Titles are catalog texts, names are written as the code writes them,
// "$$" included.
struct TemplateVariableGroup {
    std::string Title;
    std::vector<std::string> Names;
};

std::vector<TemplateVariableGroup> TemplateVariableGroups();

}  // namespace kavel
