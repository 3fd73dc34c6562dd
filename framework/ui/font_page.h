// CFontPage, the property page on which the user edits one FontSpec: the installed faces (1001),
// point sizes (1003), styles (1002), Strikeout (1004) and Underline (1005), and a sample of the
// font in its colour. Derived pages hand it the record to edit (again whenever the user picks
// another element); OK writes the working font back into the record, keeping the record's
// colour and rotation, and Cancel puts back the record as it was loaded.
#pragma once

#include <cstdint>

#include <QColor>

#include "core/font_spec.h"
#include "core/log_font.h"
#include "framework/ui/dialog_base.h"

class QCheckBox;
class QComboBox;
class QPainter;
class QRect;

constexpr int kFontPageTemplate = 15685;
constexpr int kFontFaceList = 1001;
constexpr int kFontStyleList = 1002;
constexpr int kFontSizeList = 1003;
constexpr int kFontStrikeoutBox = 1004;
constexpr int kFontUnderlineBox = 1005;
constexpr int kFontSample = 1006;
// Face filters.
constexpr int kFontFilterScalableOnly = 0x40000;
constexpr int kFontFilterFixedPitchOnly = 0x4401;

class CFontPage : public CPropertyPage2 {
 public:
  explicit CFontPage(int template_id = kFontPageTemplate, bool effects_enabled = true);

  bool OnInitDialog() override;
  void OnOK() override { ApplyToFont(); }
  void OnCancel() override { RestoreFont(); }
  int ControlIdForHint(const QWidget& control) const override;

  // Loads a record (or none, which disables the controls) with a face filter.
  void SetFont(FontSpec* record, int filter = 0);
  void SetSampleColor(int color_slot);
  // Redraws the sample and marks the page modified.
  virtual void OnFontChanged();
  void ApplyToFont();
  void StoreFont(FontSpec& record) const;
  void RestoreFont();

  const LogFont& WorkingFont() const { return logFont; }
  QComboBox& FaceList() const { return *fontCombo; }
  QComboBox& SizeList() const { return *sizeCombo; }
  QComboBox& StyleList() const { return *styleCombo; }

  FontSpec* fontSpec = nullptr;
  FontSpec savedSpec;
  LogFont logFont;
  int32_t fontFilter = 0;
  QColor sampleColor;
  int32_t currentStyle = 64;
  int32_t wantedStyle = 64;
  int32_t availableStyles = 0;
  int32_t effectsEnabled = 1;

 protected:
  // The sample box paints through this: the sample in the working font and colour.
  friend class FontSample;
  void PaintFontSample(QWidget& sample) const;
  void DrawFontSample(QPainter& painter, const QRect& rect) const;

 private:
  void FillFontList();
  void UpdateFaceLists();
  void FillStyleAndSizeLists(const QString& family);
  void OnFontSelChange();
  void OnFontKillFocus();
  void OnSizeChange();
  void OnStyleSelChange();
  // The Underline and Strikeout boxes: the working font takes the box's state.
  void OnUnderline(bool on);
  void OnStrikeout(bool on);
  int GetHeight() const;
  void SetHeight(int32_t height);

  QComboBox* fontCombo;
  QComboBox* sizeCombo;
  QComboBox* styleCombo;
  QCheckBox* strikeout_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QWidget* sampleText;
  int32_t lastHeight = 0;
  int32_t pixelsPerInch = 96;
  bool window_ready_ = false;
};
