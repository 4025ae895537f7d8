/*
 * Walks a window tree depth first, parent before children, and adds one line of text for each
 * window whose id is a stock one.
 */
#include "platform/StockIdCheck.h"

#include <wx/button.h>
#include <wx/defs.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/ControlIds.h"

namespace platform {

// Both ends of the library's id range must count as stock and the id just past it must not, or the
// build stops.
static_assert(IsStockId(wxID_LOWEST) && IsStockId(wxID_HIGHEST) && !IsStockId(wxID_HIGHEST + 1));

namespace {

// The docking notebook numbers its own tab strips from 5380; they are the library's, not ours.
bool IsLibraryPart(const wxWindow& window) {
  return wxString(window.GetClassInfo()->GetClassName()).StartsWith("wxAui");
}

void Walk(const wxWindow& window, const wxString& top, std::vector<std::string>& found) {
  // IsKindOf also passes over classes derived from wxButton. A window left out here still has its
  // children walked below.
  if (IsStockId(window.GetId()) && !window.IsKindOf(wxCLASSINFO(wxButton)) &&
      !IsLibraryPart(window)) {
    found.push_back((window.GetClassInfo()->GetClassName() +
                     wxString::Format(" %d \"", window.GetId()) + window.GetLabel() + "\" in \"" +
                     top + "\"")
                        .utf8_string());
  }
  for (const wxWindow* child : window.GetChildren()) Walk(*child, top, found);
}

}  // namespace

std::vector<std::string> StockIdWindows(const wxWindow& top) {
  std::vector<std::string> found;
  const auto* frame = dynamic_cast<const wxTopLevelWindow*>(&top);
  Walk(top, frame ? frame->GetTitle() : top.GetName(), found);
  return found;
}

}  // namespace platform
