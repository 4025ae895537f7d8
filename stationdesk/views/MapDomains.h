#pragma once
// The map settings of the shared settings file, read by Stationdesk's preferences and by
// Phototagger: the section that holds them and the map service's two domains.

#include <string_view>

inline constexpr std::string_view kEnvironmentSection = "ENVIROMENT";  // as the file spells it

// The map service's two domains: a deployment setting, kept here and nowhere else. GOOGLEURL
// holds one of them; the China one selects the China map service. They are the hosts from which
// a map page loads the service's script; the map pages decide how they use them.
inline constexpr std::string_view kMapDomainInternational = "maps.googleapis.com";
inline constexpr std::string_view kMapDomainChina = "maps.google.cn";
