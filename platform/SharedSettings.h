#pragma once
// Section names of the shared settings file that more than one library reads.

#include <string_view>

// The colours and the map settings.
inline constexpr std::string_view kEnvironmentSection = "ENVIROMENT";  // as the file spells it
