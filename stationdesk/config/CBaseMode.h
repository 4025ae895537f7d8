#pragma once
// "Base Mode": where the base position comes from, its antenna height, the differential messages
// per port and the receiver's file logging; read back from the receiver, sent back as changes.
// Modeless and hidden until a base read-back completes.

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <memory>

#include "platform/MessageBridge.h"
#include "stationdesk/config/BaseSaveCommands.h"
#include "stationdesk/config/CBaseMessagePage.h"
#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/ReadbackWait.h"

class CBaseMode : public wxDialog {
 public:
  CBaseMode(wxWindow* parent, ConfigDialogContext& context);
  ~CBaseMode() override;

  void OnBnClickedReadRefresh();
  void OnBnClickedConfigSave();
  void OnReplyParsed();
  // A kind radio of a port (0 COM1, 1 COM2, 2 USB): the port's other kinds off, then the page.
  void OnKindRadio(int portIndex, CBaseMessagePage::Kind kind);
  void OnNone(int portIndex);
  void OnDetail(int portIndex);
  void OnRecordingDetail();
  // "Type" changed: the position texts are written in the new type, the same place.
  void OnTypeChanged();

  bool Waiting() const { return wait_.Waiting(); }
  // The link came up again, perhaps to another receiver: the fields no longer stand for the
  // receiver's settings until the next read-back ends.
  void MarkSettingsUnread() { wait_.MarkUnread(); }

 private:
  struct PortRadios {
    wxRadioButton* none;
    wxRadioButton* rtcm2;
    wxRadioButton* rtcm3;
    wxRadioButton* cmr;
  };

  void Build();
  // True when the page's Finish stored its boxes.
  bool RunPage(CBaseMessagePage::Kind kind, int portIndex);
  wxRadioButton* RadioOf(const PortRadios& radios, CBaseMessagePage::Kind kind) const;
  void ResetPageFlags();
  MessagePageFlags& FlagsOf(CBaseMessagePage::Kind kind);
  // The position source the radios check.
  BasePositionSource ShownSource() const;

  ConfigDialogContext& context_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  MessagePageFlags rtcm3Flags_, rtcm2Flags_, cmrFlags_, fileFlags_;
  ReadbackWait wait_;

  wxTextCtrl* latitude_ = nullptr;
  wxTextCtrl* longitude_ = nullptr;
  wxTextCtrl* height_ = nullptr;
  wxChoice* type_ = nullptr;
  wxRadioButton* useFix_ = nullptr;
  wxRadioButton* posaveOn_ = nullptr;
  wxRadioButton* noSource_ = nullptr;
  wxTextCtrl* timeout_ = nullptr;
  wxTextCtrl* antenna_ = nullptr;
  wxRadioButton* recordAuto_ = nullptr;
  wxRadioButton* recordManual_ = nullptr;
  std::array<PortRadios, 3> ports_{};
  // Per port the radio the user's choice stands at: a page left without Finish goes back to it.
  std::array<wxRadioButton*, 3> chosen_{};
  // The type the position texts are written in.
  AngleForm shownType_ = AngleForm::Degrees;
  std::optional<BaseShownTexts> shown_;  // what the last read-back put into the fields
};
