// The tile service behind the map pages. Empty: the pages draw on a plain background, which
// needs no network. Otherwise a Leaflet URL template, for example
//   var MAP_TILE_URL = "https://tiles.example.org/{z}/{x}/{y}.png";
// The pages are given the positions in the datum the preferences choose: GCJ-02 on the Google
// pages, BD-09 on the Baidu page. For a service in WGS-84, choose "Disable" in the group
// "GCJ-02 Coverter(Map Option)" and tick "Disable BD09 Convert".
// This file is the user's: Stationdesk copies it into the map folder only when it is missing.
var MAP_TILE_URL = "";
var MAP_TILE_ATTRIBUTION = "";
var MAP_TILE_MAX_ZOOM = 19;
