// The map pages' script: the functions the programs call, each with text arguments, longitude
// before latitude. Dots are coloured by GGA quality with the marker images "st0.png" to
// "st9.png" beside the page (the colours of the preferences), or the default colours while an
// image is missing.
"use strict";

var MapPage = (function () {
  var kDotSize = 8;
  var kFitZoom = 17;
  // Trajectory colours by GGA quality: 1 single, 2 DGPS, 4 fixed, 5 float, the rest "other".
  var kQualityColours = { 1: "#ED1C24", 2: "#3F48CC", 4: "#22B14C", 5: "#FFF200" };
  var kOtherColour = "#FFFFFF";
  // The map moves at once, so what a call asked for is what the map shows when it returns.
  var kNow = { animate: false };

  var map = null;
  var dots = null;
  var track = null;
  var marks = null;
  var picture = null;
  // Changed when the preferences rewrite the images: a new address is read afresh, not cached.
  var imageVersion = "";

  function number(text, what) {
    var value = parseFloat(text);
    if (!isFinite(value)) throw new Error("Bad " + what + ": " + String(text));
    return value;
  }

  function position(longitude, latitude) {
    var lat = number(latitude, "latitude");
    var lng = number(longitude, "longitude");
    if (lat < -90 || lat > 90 || lng < -180 || lng > 180)
      throw new Error("Position out of range: " + lng + ", " + lat);
    return L.latLng(lat, lng);
  }

  function quality(text) {
    var q = parseInt(text, 10);
    return isFinite(q) ? q : -1;
  }

  function dotIcon(q) {
    var colour = kQualityColours[q] || kOtherColour;
    var image = q >= 0 && q <= 9 ? " url(st" + q + ".png" + imageVersion + ")" : "";
    var inner = document.createElement("div");
    inner.style.background = colour + image + " center / cover";
    return L.divIcon({ className: "track-dot", html: inner, iconSize: [kDotSize, kDotSize] });
  }

  function addTrackDot(longitude, latitude, q) {
    var at = position(longitude, latitude);
    var value = quality(q);
    var dot = L.marker(at, { icon: dotIcon(value), interactive: false, keyboard: false });
    dot.quality = value;
    dots.addLayer(dot);
    if (!map.getBounds().contains(at)) map.panTo(at, kNow);
    return at;
  }

  function fitTo(group) {
    var layers = group.getLayers();
    if (layers.length === 1) map.setView(layers[0].getLatLng(), Math.max(map.getZoom(), kFitZoom), kNow);
    else if (layers.length > 1) map.fitBounds(L.featureGroup(layers).getBounds(), { padding: [20, 20], animate: false });
  }

  function start() {
    map = L.map("map", { zoomControl: true, maxZoom: 22, attributionControl: !!MAP_TILE_URL });
    if (MAP_TILE_URL)
      L.tileLayer(MAP_TILE_URL, { maxZoom: MAP_TILE_MAX_ZOOM, attribution: MAP_TILE_ATTRIBUTION })
        .addTo(map);
    L.control.scale({ imperial: false }).addTo(map);
    dots = L.layerGroup().addTo(map);
    track = L.polyline([], { color: "#3388ff", weight: 2, interactive: false }).addTo(map);
    marks = L.layerGroup().addTo(map);
    map.setView([0, 0], 2);
  }

  // What the page shows, for anyone who asks (the tests do).
  function state() {
    var centre = map.getCenter();
    return {
      centre: { lng: centre.lng, lat: centre.lat },
      zoom: map.getZoom(),
      dots: dots.getLayers().map(function (d) {
        return { lng: d.getLatLng().lng, lat: d.getLatLng().lat, quality: d.quality };
      }),
      track: track.getLatLngs().length,
      marks: marks.getLayers().map(function (m) {
        return { lng: m.getLatLng().lng, lat: m.getLatLng().lat, label: m.getTooltip().getContent() };
      }),
      picture: picture ? { lng: picture.getLatLng().lng, lat: picture.getLatLng().lat } : null,
    };
  }

  return {
    start: start,
    state: state,
    fit: function (longitude, latitude) {
      map.setView(position(longitude, latitude), Math.max(map.getZoom(), kFitZoom), kNow);
    },
    dot: addTrackDot,
    trackDot: function (longitude, latitude, q) {
      track.addLatLng(addTrackDot(longitude, latitude, q));
    },
    fitTrack: function () { fitTo(dots); },
    clearTrack: function () {
      dots.clearLayers();
      track.setLatLngs([]);
      if (picture) map.removeLayer(picture);
      picture = null;
    },
    mark: function (longitude, latitude, label) {
      var m = L.circleMarker(position(longitude, latitude),
                             { radius: 7, color: "#000000", weight: 2, fillColor: "#FF8C00", fillOpacity: 0.9 });
      m.bindTooltip(String(label), { permanent: true, direction: "right", offset: [8, 0] });
      marks.addLayer(m);
    },
    fitMarks: function () { fitTo(marks); },
    clearMarks: function () { marks.clearLayers(); },
    dotImages: function (version) {
      imageVersion = "?v=" + encodeURIComponent(String(version));
      dots.eachLayer(function (d) { d.setIcon(dotIcon(d.quality)); });
    },
    showPicture: function (longitude, latitude) {
      var at = position(longitude, latitude);
      if (picture) map.removeLayer(picture);
      picture = L.marker(at, { title: "Picture" }).addTo(map);
      map.setView(at, Math.max(map.getZoom(), kFitZoom), kNow);
    },
  };
})();

// Stationdesk's map document.
function fitTheCurrent(longitude, latitude) { MapPage.fit(longitude, latitude); }
function addDot(longitude, latitude, quality) { MapPage.dot(longitude, latitude, quality); }
function clearDot() { MapPage.clearTrack(); }
function markSelectPoint(longitude, latitude, id) { MapPage.mark(longitude, latitude, id); }
function finishMarkPos() { MapPage.fitMarks(); }
function clearMarkPos() { MapPage.clearMarks(); }
function reloadDotImages(version) { MapPage.dotImages(version); }
// Phototagger's map and trajectory views.
function addDot2(longitude, latitude, quality) { MapPage.trackDot(longitude, latitude, quality); }
function finishDotPos() { MapPage.fitTrack(); }
function showpic(longitude, latitude) { MapPage.showPicture(longitude, latitude); }
