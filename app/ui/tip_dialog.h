// The Tip of the Day (Help command 17803, and the end of start-up while tips are wanted): one
// tip of the tips file at a time, its title in a larger font over its text, with a Next Tip
// button and the "Show tips at startup" check box. Each tip shown moves the saved tip number on.
//
// The About box (Help command 17804): the program's icon, name and version.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/dialog_base.h"

class QCheckBox;

constexpr int kCommandTipOfTheDay = 17803;
constexpr int kCommandAbout = 17804;
constexpr int kTipTemplate = 6500;
constexpr int kTipCloseId = 8;
constexpr int kTipNextId = 6501;
constexpr int kTipShowId = 6502;
constexpr int kTipWindowId = 1;
constexpr int kAboutTemplate = 17804;
constexpr int kAboutTextId = 100;

// The window that shows the current tip: a frame, the title in a larger font, the body below.
class CTip : public QWidget {
 public:
  explicit CTip(QWidget* parent);

  // The tip shown: none leaves only the frame.
  void SetText(std::optional<std::string> text);
  const std::optional<std::string>& Text() const { return text_; }
  // The fonts of the title and of the body.
  QFont TitleFont() const;
  QFont BodyFont() const;
  // The height the tip's title and body take when drawn at the window's width.
  int DrawnHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<std::string> text_;
};

class CTipDlg : public CDialog2 {
 public:
  explicit CTipDlg(QWidget* parent);

  bool OnInitDialog() override;
  // Close keeps the check box's value in the settings; Esc leaves them.
  void OnOK() override;

  // Shows the tip at the saved number and moves the number on.
  void NextTip();
  CTip& TipWindow() { return *tip_; }

  // The "Show tips at startup" value, exchanged with the check box.
  int32_t show = 0;

 private:
  CTip* tip_ = nullptr;
  QCheckBox* show_box_ = nullptr;
};

// Runs the tip dialog; afterwards the start-up setting takes the dialog's value.
void ShowTipOfTheDay(QWidget* parent);

class CAboutDlg : public CDialog2 {
 public:
  explicit CAboutDlg(QWidget* parent);
};

// The text line of the About box.
std::string AboutText();
