#pragma once
// The dated folder under OUTPUT that recordings and downloads both write into.

#include <string>
#include <string_view>

#include "platform/Clock.h"

// OUTPUT joined with the local date as yyyymmdd.
std::string DatedFolder(std::string_view output, const platform::SystemTime& time);
