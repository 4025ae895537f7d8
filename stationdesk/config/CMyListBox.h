#pragma once
// The command wizard's list of command sets.

#include <functional>

#include "stationdesk/config/CWizardListBox.h"

class CMyListBox : public CWizardListBox {
 public:
  CMyListBox(wxWindow* parent, int id) : CWizardListBox(parent, id, "Command Sets") {}
  void SetSelectionHandler(std::function<void(long)> handler) { onSelected_ = std::move(handler); }

 protected:
  void OnSelectionChanged(long row) override {
    if (onSelected_) onSelected_(row);
  }

 private:
  std::function<void(long)> onSelected_;
};
