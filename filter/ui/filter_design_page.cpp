/*
 * Runs the page on which the user picks type, response, mode and requirements, and shows the
 * resulting stages in a grid. A radio click or an edited field that loses focus leads to
 * ChangeRefresh, which adapts the controls and then calls RedesignAndFillGrid. That reads the
 * controls back into spec_, tries the responses for their orders, runs the design and refills the
 * grid; a refused design restores the last good requirements. Because the controls are read back
 * on each redesign, code that changes spec_ must update the controls before the next one.
 * SetArrays decides whether stage values are computed afresh or kept as edited.
 */
#include "filter/ui/filter_design_page.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/filter_design.h"
#include "filter/plot/ui/filter_plot_dialog.h"
#include "filter/ui/filter_page_controls.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/color_slot_pens.h"

using filter_controls::Checked;
using filter_controls::Make;

// Nonzero while ChangeRefresh runs; showEvent and ChangeRefresh itself then start no further
// redesign.
int DesignRefreshBusy = 0;

namespace {

constexpr int kDesignTypeCount = 5;
// The fixed size of the picture label, and the size drawn at when the label reports an empty one.
constexpr int kPictureWidth = 210;
constexpr int kPictureHeight = 130;
// The loss at half power in dB, 10 log10(2), which the ripple fields show for Butterworth.
constexpr double kButterworthRipple = 3.0103;
// Colour slots of the picture.
constexpr int kPictureBlackSlot = 0;
constexpr int kPictureFaceSlot = 7;
constexpr int kPictureFillSlot = 11;
constexpr int kPictureWhiteSlot = 15;
constexpr int kButtonFaceSlot = 65;

// The requirement groups, each shown alone.
enum SpecGroup { kGroupLowPass1, kGroupHighPass1, kGroupBandpass1, kGroupNotch1, kGroupLowHigh2, kGroupBandNotch2, kGroupDelay, kGroupCount };

// What a field holds, which gives its range.
enum SpecFieldKind { kGainField, kRippleField, kFrequencyField, kAttenuationField, kOrderField, kSteepnessField, kQField, kDelayValueField, kCentreField };

// One row builds a field with its labels and also drives showing and storing it. The id is the key
// that SpecValue and SpecOrder map to a member, so a new row needs a case in one of them. A row
// without a unit has unitId 0 and a null unit.
struct SpecFieldRow {
  int group;
  int id;
  int nameId;
  const char* name;
  int unitId;
  const char* unit;
  int kind;
};

// The fields of every group in their order on the page, with their labels.
constexpr SpecFieldRow kSpecFields[] = {
    {kGroupLowPass1, 16240, 16365, "Passband Gain", 16366, "dB", kGainField},
    {kGroupLowPass1, 16241, 16367, "Passband Ripple (R)", 16368, "dB", kRippleField},
    {kGroupLowPass1, 16243, 16369, "Stopband Atten. (A)", 16370, "dB", kAttenuationField},
    {kGroupLowPass1, 16242, 16371, "Passband (Fc)", 16372, "Hz", kFrequencyField},
    {kGroupLowPass1, 16244, 16373, "Stopband (Fs)", 16374, "Hz", kFrequencyField},
    {kGroupHighPass1, 16270, 16430, "Passband Gain", 16431, "dB", kGainField},
    {kGroupHighPass1, 16271, 16432, "Passband Ripple (R)", 16433, "dB", kRippleField},
    {kGroupHighPass1, 16273, 16434, "Stopband Atten. (A)", 16435, "dB", kAttenuationField},
    {kGroupHighPass1, 16272, 16436, "Passband (Fc)", 16437, "Hz", kFrequencyField},
    {kGroupHighPass1, 16274, 16438, "Stopband (Fs)", 16439, "Hz", kFrequencyField},
    {kGroupBandpass1, 16250, 16400, "Center Freq. (Fc)", 16401, "Hz", kCentreField},
    {kGroupBandpass1, 16251, 16402, "Passband Gain", 16403, "dB", kGainField},
    {kGroupBandpass1, 16252, 16404, "Passband Ripple (R)", 16405, "dB", kRippleField},
    {kGroupBandpass1, 16254, 16406, "Stopband Atten. (A)", 16407, "dB", kAttenuationField},
    {kGroupBandpass1, 16253, 16408, "Passband (PB)", 16409, "Hz", kFrequencyField},
    {kGroupBandpass1, 16255, 16410, "Stopband (SB)", 16411, "Hz", kFrequencyField},
    {kGroupNotch1, 16260, 16415, "Center Freq. (Fc)", 16416, "Hz", kCentreField},
    {kGroupNotch1, 16261, 16417, "Passband Gain", 16418, "dB", kGainField},
    {kGroupNotch1, 16262, 16419, "Passband Ripple (R)", 16420, "dB", kRippleField},
    {kGroupNotch1, 16264, 16421, "Stopband Atten. (A)", 16422, "dB", kAttenuationField},
    {kGroupNotch1, 16263, 16423, "Passband (PB)", 16424, "Hz", kFrequencyField},
    {kGroupNotch1, 16265, 16425, "Stopband (SB)", 16426, "Hz", kFrequencyField},
    {kGroupLowHigh2, 16220, 16350, "Gain", 16351, "dB", kGainField},
    {kGroupLowHigh2, 16221, 16352, "Passband Frequency", 16353, "Hz", kFrequencyField},
    {kGroupLowHigh2, 16222, 16354, "Ripple", 16355, "dB", kRippleField},
    {kGroupLowHigh2, 16223, 16356, "Order", 0, nullptr, kOrderField},
    {kGroupLowHigh2, 16224, 16357, "Steepness Factor", 0, nullptr, kSteepnessField},
    {kGroupBandNotch2, 16230, 16380, "Gain", 16381, "dB", kGainField},
    {kGroupBandNotch2, 16231, 16382, "Center Frequency", 16383, "Hz", kFrequencyField},
    {kGroupBandNotch2, 16232, 16384, "Ripple", 16385, "dB", kRippleField},
    {kGroupBandNotch2, 16233, 16386, "Order", 0, nullptr, kOrderField},
    {kGroupBandNotch2, 16234, 16387, "Q", 0, nullptr, kQField},
    {kGroupBandNotch2, 16235, 16388, "Steepness Factor", 0, nullptr, kSteepnessField},
    {kGroupDelay, 16280, 16444, "Gain", 16445, "dB", kGainField},
    {kGroupDelay, 16281, 16446, "Order", 0, nullptr, kOrderField},
    {kGroupDelay, 16282, 16447, "Delay", 16448, "S", kDelayValueField},
    {kGroupDelay, 16283, 16449, "Steepness Factor", 0, nullptr, kSteepnessField},
};

// OnResponseClicked pairs position k here with ripplesBeforeButterworth_[k] and uses SpecValue
// without a null test, so each id needs a case there and the order must stay fixed while ripples
// are kept.
constexpr int kRippleFields[] = {16241, 16271, 16252, 16262, 16222, 16232};
// One field for each mode 2 group; UpdateSpecificationControls shows them for Elliptic.
constexpr int kSteepnessFields[] = {16224, 16235, 16283};

// The box holding each group's fields (child of the page).
constexpr int kGroupBoxIds[kGroupCount] = {16375, 16440, 16412, 16427, 16358, 16389, 16443};

// The limits handed to GetDialogFieldValue when a field is stored.
struct FieldRange {
  double low;
  double high;
};

// StoreSpecification reads order fields as integers from 2 to 32 and centre fields in a branch of
// their own, so neither kind asks for a range here.
FieldRange RangeOf(int kind) {
  switch (kind) {
    case kGainField: return {-100, 100};
    case kRippleField: return {0.001, 10};
    case kFrequencyField: return {1e-6, 1e20};
    case kAttenuationField: return {0, 200};
    case kSteepnessField: return {1.001, 100};
    case kQField: return {0.001, 1e6};
    case kDelayValueField: return {1e-16, 1e6};
    default: return {-1e300, 1e300};
  }
}

// The double a field holds in the requirements; null for the order fields.
double* SpecValue(FilterSpec& s, int id) {
  // Mode 1 keeps a separate record for each of low pass, high pass, bandpass and notch. In mode 2
  // low and high pass share one record, and so do bandpass and notch, so a value typed for one
  // type of the pair also appears for the other.
  switch (id) {
    case 16240: return &s.LowPassMode1.PassbandGain;
    case 16241: return &s.LowPassMode1.PassbandRipple;
    case 16242: return &s.LowPassMode1.Passband;
    case 16243: return &s.LowPassMode1.StopbandAtten;
    case 16244: return &s.LowPassMode1.Stopband;
    case 16270: return &s.HighPassMode1.PassbandGain;
    case 16271: return &s.HighPassMode1.PassbandRipple;
    case 16272: return &s.HighPassMode1.Passband;
    case 16273: return &s.HighPassMode1.StopbandAtten;
    case 16274: return &s.HighPassMode1.Stopband;
    case 16250: return &s.BandPassMode1.CenterFreq;
    case 16251: return &s.BandPassMode1.PassbandGain;
    case 16252: return &s.BandPassMode1.PassbandRipple;
    case 16253: return &s.BandPassMode1.Passband;
    case 16254: return &s.BandPassMode1.StopbandAtten;
    case 16255: return &s.BandPassMode1.Stopband;
    case 16260: return &s.NotchMode1.CenterFreq;
    case 16261: return &s.NotchMode1.PassbandGain;
    case 16262: return &s.NotchMode1.PassbandRipple;
    case 16263: return &s.NotchMode1.Passband;
    case 16264: return &s.NotchMode1.StopbandAtten;
    case 16265: return &s.NotchMode1.Stopband;
    case 16220: return &s.LowHighMode2.Gain;
    case 16221: return &s.LowHighMode2.CutoffFrequency;
    case 16222: return &s.LowHighMode2.Ripple;
    case 16224: return &s.LowHighMode2.SteepnessFactor;
    case 16230: return &s.BandNotchMode2.Gain;
    case 16231: return &s.BandNotchMode2.CenterFrequency;
    case 16232: return &s.BandNotchMode2.Ripple;
    case 16234: return &s.BandNotchMode2.Q;
    case 16235: return &s.BandNotchMode2.SteepnessFactor;
    case 16280: return &s.DelayMode2.Gain;
    case 16282: return &s.DelayMode2.Delay;
    case 16283: return &s.DelayMode2.SteepnessFactor;
    default: return nullptr;
  }
}

// ShowSpecFields and StoreSpecification ask here first; null sends them on to SpecValue.
int* SpecOrder(FilterSpec& s, int id) {
  switch (id) {
    case 16223: return &s.LowHighMode2.Order;
    case 16233: return &s.BandNotchMode2.Order;
    case 16281: return &s.DelayMode2.Order;
    default: return nullptr;
  }
}

// The index is not checked: type must be a valid filter type, as the result is read straight from
// the shared name table.
const char* DesignTypeName(int type) { return kFilterNames[static_cast<size_t>(kFilterNameFirstType + type)]; }
const char* DesignResponseName(int response) { return kFilterNames[static_cast<size_t>(kFilterNameFirstResponse + response)]; }

// The index of the checked radio among first..first + count - 1; -1 when none.
int CheckedRadio(const QWidget& page, int first, int count) {
  for (int k = 0; k < count; ++k) {
    if (Checked(page, first + k)) return k;
  }
  return -1;
}

// ---- The picture of the requirements.

void DrawSubscripted(QPainter& p, int x, int y, const char* letter, const char* sub) {
  // The subscript starts where the letter ends, by the advance width of the current font, and sits
  // one pixel lower in the same size.
  const QFontMetrics metrics = p.fontMetrics();
  p.drawText(x, y, letter);
  p.drawText(x + metrics.horizontalAdvance(letter), y + 1, sub);
}

// A vertical dimension: a line between two short marks with the letter between the levels.
void DrawVerticalDimension(QPainter& p, int x, int y0, int y1, const char* letter) {
  p.drawLine(x, y0, x, y1);
  p.drawLine(x - 2, y0, x + 3, y0);
  p.drawLine(x - 2, y1, x + 3, y1);
  const QFontMetrics metrics = p.fontMetrics();
  // The baseline goes half an ascent below the middle, which centres the letter. Levels 16 and 39
  // with an ascent of 11 put it at (16 + 39 + 11) / 2 = 33.
  p.drawText(x + 3, (y0 + y1 + metrics.ascent()) / 2, letter);
}

// A width arrow: a horizontal line with arrow marks at both ends, the label centred above it.
void DrawWidthArrow(QPainter& p, int x0, int x1, int y, const char* label) {
  p.drawLine(x0, y, x1, y);
  p.drawLine(x0, y, x0 + 3, y - 2);
  p.drawLine(x0, y, x0 + 3, y + 2);
  p.drawLine(x1, y, x1 - 3, y - 2);
  p.drawLine(x1, y, x1 - 3, y + 2);
  const QFontMetrics metrics = p.fontMetrics();
  // Half of the space the label leaves free goes to its left; the baseline is two pixels above the
  // line.
  p.drawText((x0 + x1 - metrics.horizontalAdvance(label)) / 2, y - 2, label);
}

void DrawDotted(QPainter& p, int x0, int y0, int x1, int y1) {
  // The caller's pen is put back at the end, so solid lines drawn afterwards stay solid.
  const QPen pen = p.pen();
  QPen dotted(pen);
  dotted.setStyle(Qt::DotLine);
  p.setPen(dotted);
  p.drawLine(x0, y0, x1, y1);
  p.setPen(pen);
}

// Corners are index pairs into the x and y levels, not pixels: {2, 1} is the point (xs[2], ys[1]).
// The outlines can therefore be read as steps on a grid that scales with the picture.
QPolygon GridPolygon(const int* xs, const int* ys, std::initializer_list<std::pair<int, int>> corners) {
  QPolygon polygon;
  for (const auto& [x, y] : corners) polygon << QPoint(xs[x], ys[y]);
  return polygon;
}

// Works in whole pixels derived from w and h. For 210 by 130 the frame spans 4 to 205 across and 4
// to 97 down, which gives L = 5, R = 205, T = 5, B = 97, fw = 200 and fh = 92. The strip below the
// frame is left for the frequency labels.
void DrawRequirementsPicture(QPainter& p, int type, int w, int h) {
  p.fillRect(0, 0, w, h, ColorSlotColor(kPictureFaceSlot));
  // The raised edge.
  p.setPen(ColorSlotColor(kPictureWhiteSlot));
  p.drawLine(0, 0, w - 1, 0);
  p.drawLine(0, 0, 0, h - 1);
  p.setPen(ColorSlotColor(8));
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  const QRect frame = QRect(QPoint(0, 0), QPoint(w - 1, 3 * h / 4 + 4)).adjusted(4, 4, -4, -4);
  p.setPen(ColorSlotColor(kPictureBlackSlot));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  // drawRect with a one-pixel pen puts its right and bottom edges one pixel beyond the rectangle,
  // so the fill moves in at the left and top alone.
  p.fillRect(frame.adjusted(1, 1, 0, 0), ColorSlotColor(kPictureWhiteSlot));
  QFont font("Arial");
  font.setPointSize(8);
  p.setFont(font);
  const int L = frame.left() + 1;
  const int R = frame.right();
  const int T = frame.top() + 1;
  const int B = frame.bottom();
  const int fw = R - L;
  const int fh = B - T;
  // A text baseline, not a top edge: one ascent plus three pixels under the frame.
  const int below = B + p.fontMetrics().ascent() + 3;
  p.setBrush(ColorSlotColor(kPictureFillSlot));
  if (type == kFilterLowPass || type == kFilterHighPass) {
    // At 210 by 130 these are x = 5, 71, 138, 204 and y = 16, 39, 74, 96. The integer products are
    // formed before the division, so little is lost to rounding.
    const int xs[] = {L, L + 5 * fw / 15, L + 10 * fw / 15, R - 1};
    const int ys[] = {T + fh / 8, T + 3 * fh / 8, T + 6 * fh / 8, B - 1};
    if (type == kFilterLowPass) {
      // The filled area is the corridor for the response: a band of height R up to Fc at xs[1], a
      // transition, and the region at least A down from Fs at xs[2].
      p.drawPolygon(GridPolygon(xs, ys, {{0, 0}, {2, 0}, {2, 2}, {3, 2}, {3, 3}, {1, 3}, {1, 1}, {0, 1}}));
      DrawVerticalDimension(p, xs[2] + 6, ys[0], ys[1], "R");
      DrawVerticalDimension(p, R - 12, ys[0], ys[2], "A");
      DrawSubscripted(p, xs[1] - 4, below, "F", "c");
      DrawSubscripted(p, xs[2] - 4, below, "F", "s");
      DrawDotted(p, xs[1], ys[1], xs[2], ys[1]);
      DrawDotted(p, xs[2], ys[2], xs[2], ys[3]);
    } else {
      // The mirror image of the low pass, so Fs is now at xs[1] and Fc at xs[2].
      p.drawPolygon(GridPolygon(xs, ys, {{0, 2}, {1, 2}, {1, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 3}, {0, 3}}));
      DrawVerticalDimension(p, xs[1] - 10, ys[0], ys[1], "R");
      DrawVerticalDimension(p, L + 6, ys[0], ys[2], "A");
      DrawSubscripted(p, xs[1] - 4, below, "F", "s");
      DrawSubscripted(p, xs[2] - 4, below, "F", "c");
      DrawDotted(p, xs[1], ys[1], xs[2], ys[1]);
      DrawDotted(p, xs[1], ys[2], xs[1], ys[3]);
    }
  } else if (type == kFilterBandpass || type == kFilterNotch) {
    // The levels lie symmetrically about the centre: at 210 by 130 they are 5, 55, 80, 130, 155
    // and 204, with the centre at 105.
    const int xs[] = {L, L + 2 * fw / 8, L + 3 * fw / 8, L + 5 * fw / 8, L + 6 * fw / 8, R - 1};
    const int ys[] = {T + fh / 5, T + 2 * fh / 5, T + 4 * fh / 5, B - 1};
    const int centre = (xs[2] + xs[3]) / 2;
    if (type == kFilterBandpass) {
      p.drawPolygon(GridPolygon(
          xs, ys, {{0, 2}, {1, 2}, {1, 0}, {4, 0}, {4, 2}, {5, 2}, {5, 3}, {3, 3}, {3, 1}, {2, 1}, {2, 3}, {0, 3}}));
      DrawVerticalDimension(p, centre, ys[0], ys[1], "R");
      DrawVerticalDimension(p, R - 12, ys[0], ys[2], "A");
      p.setPen(ColorSlotColor(kPictureBlackSlot));
      // The stopband width of a bandpass spans the outer levels and the passband the inner ones;
      // the notch below swaps the two labels.
      DrawWidthArrow(p, xs[1], xs[4], T + 9, "SB");
      DrawWidthArrow(p, xs[2], xs[3], ys[2] + 10, "PB");
    } else {
      p.drawPolygon(GridPolygon(
          xs, ys, {{0, 0}, {2, 0}, {2, 2}, {3, 2}, {3, 0}, {5, 0}, {5, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}, {0, 1}}));
      DrawVerticalDimension(p, L + 6, ys[0], ys[1], "R");
      DrawVerticalDimension(p, R - 12, ys[0], ys[2], "A");
      DrawWidthArrow(p, xs[1], xs[4], ys[2] + 10, "PB");
      DrawWidthArrow(p, xs[2], xs[3], T + 9, "SB");
    }
    DrawSubscripted(p, centre - 4, below, "F", "c");
  }
}

}  // namespace

// Builds the widgets alone; their values are filled in by OnInitDialog.
CFilterDesignPage::CFilterDesignPage(CFilterSheet& sheet)
    : CPropertyPage2(kFilterDesignTemplate), sheet_(sheet), spec_(sheet.Spec), grid_(sheet) {
  BuildControls();
}

void CFilterDesignPage::BuildControls() {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  auto* type_box = new QGroupBox("Type", this);
  auto* type_layout = new QVBoxLayout(type_box);
  // The button group makes the radios exclusive. The handlers hang on clicked, which Qt does not
  // emit for setChecked, so checking a radio from code does not run them.
  auto* types = new QButtonGroup(this);
  for (int k = 0; k < kDesignTypeCount; ++k) {
    auto* radio = Make<QRadioButton>(*type_box, kFilterTypeRadio + k, DesignTypeName(k));
    types->addButton(radio, k);
    type_layout->addWidget(radio);
    connect(radio, &QRadioButton::clicked, this, [this, k] { OnTypeClicked(k); });
  }
  left->addWidget(type_box);

  auto* response_box = new QGroupBox("Response", this);
  auto* response_layout = new QGridLayout(response_box);
  auto* responses = new QButtonGroup(this);
  for (int k = 0; k < kFilterResponseCount; ++k) {
    auto* radio = Make<QRadioButton>(*response_box, kFilterResponseRadio + k, DesignResponseName(k));
    responses->addButton(radio, k);
    response_layout->addWidget(radio, k, 0);
    // The label beside each response takes the order found by ShowResponseOrders.
    auto* order = Make<QLabel>(*response_box, kFilterOrderLabel + k);
    order->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    order->setMinimumWidth(24);
    response_layout->addWidget(order, k, 1);
    connect(radio, &QRadioButton::clicked, this, [this, k] { OnResponseClicked(k); });
  }
  left->addWidget(response_box);

  auto* mode_box = new QGroupBox("Specification", this);
  auto* mode_layout = new QHBoxLayout(mode_box);
  auto* modes = new QButtonGroup(this);
  for (int k = 0; k < 2; ++k) {
    auto* radio = Make<QRadioButton>(*mode_box, kFilterMode1Radio + k, k == 0 ? "Mode 1" : "Mode 2");
    modes->addButton(radio, k);
    mode_layout->addWidget(radio);
    // Buttons count from 0 but modes from 1, hence k + 1.
    connect(radio, &QRadioButton::clicked, this, [this, k] { OnModeClicked(k + 1); });
  }
  left->addWidget(mode_box);
  pictureLabel_ = Make<QLabel>(*this, kFilterTemplatePicture);
  pictureLabel_->setFixedSize(kPictureWidth, kPictureHeight);
  left->addWidget(pictureLabel_);
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1);
  auto* fields = new QGridLayout;
  right->addLayout(fields);
  for (int group = 0; group < kGroupCount; ++group) {
    // All the group boxes share one grid cell and start hidden; UpdateSpecificationControls makes
    // the one that fits type and mode visible.
    auto* box = Make<QWidget>(*this, kGroupBoxIds[group]);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const SpecFieldRow& f : kSpecFields) {
      if (f.group != group) continue;
      CPropertyEdit* edit = filter_controls::AddField(*box, *grid, row++, f.nameId, f.name, f.id, f.unitId, f.unit);
      // Sends the focus events of the field through eventFilter, which is how an edit gets
      // committed.
      edit->installEventFilter(this);
    }
    grid->setRowStretch(row, 1);
    fields->addWidget(box, 0, 0);
    box->hide();
  }

  auto* stages = new QGroupBox("Poles and Zeros", this);
  auto* stages_layout = new QVBoxLayout(stages);
  // The grid is a member, not a heap object owned by its parent. Members are destroyed before the
  // widget base deletes its children, and the grid then takes itself off the parent, so it is not
  // deleted twice.
  grid_.setParent(stages);
  SetControlId(grid_, kFilterStageGrid);
  grid_.setMinimumHeight(120);
  stages_layout->addWidget(&grid_);
  right->addWidget(stages, 1);
}

bool CFilterDesignPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  grid_.InsertStageColumns(false);
  SetDialogFieldFormatted(*this, kDelayOrderField, "%d", 2);
  filter_controls::EnableControl(*this, kDelayOrderField, false);
  // Radios and fields must be filled before RedesignAndFillGrid, since that begins by reading them
  // back into spec_; blank controls would otherwise reach the requirements.
  ShowSpecRadios();
  ShowSpecFields();
  UpdateSpecificationControls();
  RedesignAndFillGrid();
  DrawFilterTemplate();
  // Set last, so that a show event before this point does not redesign from controls that are not
  // filled yet.
  ready_ = true;
  return true;
}

void CFilterDesignPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // Another page may have changed the circuits, the options or the stage values.
  if (ready_ && DesignRefreshBusy == 0) RedesignAndFillGrid();
}

void CFilterDesignPage::hideEvent(QHideEvent* event) {
  // A field that still has the focus has sent no focus-out event yet, so its edit is committed
  // here before the page goes.
  CommitFocusedField();
  CPropertyPage2::hideEvent(event);
}

void CFilterDesignPage::CommitFocusedField() {
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // QLineEdit clears its modified flag when code sets the text, so the flag stands for typing by
  // the user. Fields of other windows are passed over by the ancestor test.
  if (field == nullptr || !isAncestorOf(field) || !field->isModified()) return;
  ChangeRefresh();
}

void CFilterDesignPage::OnOK() {
  // The field being edited is committed with a full redesign first; storing comes next, and the
  // macro name is built after both, from the final requirements.
  CommitFocusedField();
  StoreSpecification();
  if (sheet_.AutoMacroName) sheet_.BuildAutoMacroName();
  sheet_.ClosePlotDialog();
}

void CFilterDesignPage::OnCancel() { sheet_.ClosePlotDialog(); }

bool CFilterDesignPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (auto* field = qobject_cast<QLineEdit*>(watched)) OnSpecFieldKillFocus(*field);
  }
  // The event is passed on after the commit, so the field still handles its own loss of focus.
  return CPropertyPage2::eventFilter(watched, event);
}

void CFilterDesignPage::OnSpecFieldKillFocus(QWidget& field) {
  auto* edit = qobject_cast<QLineEdit*>(&field);
  // Leaving a field without typing starts no redesign, so edited stage values are not lost by
  // tabbing through the page.
  if (edit != nullptr && edit->isModified()) ChangeRefresh();
  // The field the focus went to shows its whole text selected.
  if (auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget()); next != nullptr && isAncestorOf(next)) {
    next->selectAll();
  }
}

void CFilterDesignPage::ShowModeRadio() {
  // The mode is kept for each type. The clamp protects the index against a stored type out of
  // range, and a stored mode other than 1 or 2 becomes 1 for good.
  const size_t type = static_cast<size_t>(std::clamp(spec_.Type, 0, kFilterTypeCount - 1));
  if (spec_.Mode[type] != 1 && spec_.Mode[type] != 2) spec_.Mode[type] = 1;
  filter_controls::SetCheckedControl(*this, spec_.Mode[type] == 1 ? kFilterMode1Radio : kFilterMode2Radio, true);
}

void CFilterDesignPage::ShowSpecRadios() {
  // The sheet gives the last radio as a control id; taking off the first id makes it the highest
  // index allowed. A type or response beyond it selects entry 0, and spec_ takes that over at the
  // next store.
  const int last_type = sheet_.lastTypeRadio - kFilterTypeRadio;
  const int type = spec_.Type >= 0 && spec_.Type <= last_type ? spec_.Type : 0;
  filter_controls::SetCheckedControl(*this, kFilterTypeRadio + type, true);
  sheet_.typeCaption = std::string(DesignTypeName(type)).substr(0, 99);
  const int last_response = sheet_.lastResponseRadio - kFilterResponseRadio;
  const int response = spec_.Response >= 0 && spec_.Response <= last_response ? spec_.Response : 0;
  filter_controls::SetCheckedControl(*this, kFilterResponseRadio + response, true);
  if (!sheet_.IsActive) {
    // These choices are hidden for the passive designer, which leaves Butterworth and Chebyshev as
    // responses.
    for (int id : {kFilterResponseRadio + kResponseBessel, kFilterResponseRadio + kResponseElliptic,
                   kFilterResponseRadio + kResponseInverseChebyshev, kFilterTypeRadio + kFilterDelay}) {
      filter_controls::ShowControl(*this, id, false);
    }
  }
  ShowModeRadio();
}

void CFilterDesignPage::ShowSpecFields() {
  const bool butterworth = spec_.Response == kResponseButterworth;
  for (const SpecFieldRow& f : kSpecFields) {
    // The passive designer has no delay type, so these fields are neither shown nor stored.
    if (f.group == kGroupDelay && !sheet_.IsActive) continue;
    if (int* order = SpecOrder(spec_, f.id)) {
      SetDialogFieldFormatted(*this, f.id, "%d", *order);
    } else if (double* value = SpecValue(spec_, f.id)) {
      const bool ripple = f.kind == kRippleField;
      // Sixteen significant digits show 0.1 as 0.1, where seventeen would give
      // 0.10000000000000001. For Butterworth the constant is shown in place of the stored ripple,
      // which stays untouched.
      SetDialogFieldFormatted(*this, f.id, "%.16g", ripple && butterworth ? kButterworthRipple : *value);
    }
  }
}

// Reads the radios before the fields, because the type selects the mode slot and the response
// decides how ripple fields are treated. When no radio of a group is checked, the stored choice
// stays.
void CFilterDesignPage::StoreSpecification() {
  const int type = CheckedRadio(*this, kFilterTypeRadio, kFilterTypeCount);
  if (type >= 0) {
    spec_.Type = type;
    spec_.TypeText = std::string(DesignTypeName(type)).substr(0, 49);
  }
  const int response = CheckedRadio(*this, kFilterResponseRadio, kFilterResponseCount);
  if (response >= 0) {
    spec_.Response = response;
    spec_.ResponseText = std::string(DesignResponseName(response)).substr(0, 49);
  }
  const size_t current = static_cast<size_t>(std::clamp(spec_.Type, 0, kFilterTypeCount - 1));
  // Indexed by the type stored just above, so the mode radio must already match that type;
  // ShowModeRadio sees to this when the type changes.
  spec_.Mode[current] = Checked(*this, kFilterMode1Radio) ? 1 : 2;
  const bool butterworth = spec_.Response == kResponseButterworth;
  for (const SpecFieldRow& f : kSpecFields) {
    if (f.group == kGroupDelay && !sheet_.IsActive) continue;
    if (int* order = SpecOrder(spec_, f.id)) {
      // The delay order is shown, never edited.
      if (f.id != kDelayOrderField) ReadDialogFieldInt(*this, *order, f.id, 2, 32);
      continue;
    }
    double* value = SpecValue(spec_, f.id);
    if (value == nullptr) continue;
    if (f.kind == kCentreField) {
      *value = ReadDialogFieldValue(*this, f.id);
      SetDialogFieldFormatted(*this, f.id, "%.16g", *value);
    } else if (f.kind == kRippleField && butterworth) {
      // Butterworth has no ripple of its own: the field shows the half-power point and the
      // stored ripple stays for the other responses.
      double shown = kButterworthRipple;
      // The value is read into a local with equal limits, so whatever the field holds does not
      // reach the requirements.
      GetDialogFieldValue(*this, shown, f.id, kButterworthRipple, kButterworthRipple);
    } else {
      const FieldRange range = RangeOf(f.kind);
      GetDialogFieldValue(*this, *value, f.id, range.low, range.high);
    }
  }
}

// Brings the controls in line with type, mode and response. It must run before StoreSpecification,
// which takes the corrected radios as the user's choice.
void CFilterDesignPage::UpdateSpecificationControls() {
  // Checks the radio of the mode remembered for the current type, so switching from a type in mode
  // 1 to one last used in mode 2 changes the radio as well.
  ShowModeRadio();
  const int type = spec_.Type;
  const int mode = spec_.Mode[static_cast<size_t>(std::clamp(type, 0, kFilterTypeCount - 1))];
  const bool delay = Checked(*this, kFilterTypeRadio + kFilterDelay);
  int shown = kGroupLowPass1;
  if (mode == 1) {
    // Types without a mode 1 group of their own fall through to the low-pass group.
    shown = type == kFilterBandpass ? kGroupBandpass1
            : type == kFilterNotch  ? kGroupNotch1
            : type == kFilterHighPass ? kGroupHighPass1
                                      : kGroupLowPass1;
  } else if (type == kFilterBandpass || type == kFilterNotch) {
    shown = kGroupBandNotch2;
  } else {
    shown = delay ? kGroupDelay : kGroupLowHigh2;
  }
  for (int group = 0; group < kGroupCount; ++group) filter_controls::ShowControl(*this, kGroupBoxIds[group], group == shown);
  const bool elliptic = Checked(*this, kFilterResponseRadio + kResponseElliptic);
  for (const int id : kSteepnessFields) {
    const bool steep = elliptic && mode == 2;
    filter_controls::ShowControl(*this, id, steep);
    // The table gives the name label that belongs to the field, so that both appear and vanish
    // together.
    for (const SpecFieldRow& f : kSpecFields) {
      if (f.id == id) filter_controls::ShowControl(*this, f.nameId, steep);
    }
  }
  // Delay works in mode 2 alone and excludes Elliptic and Inverse Chebyshev, while Bessel belongs
  // to delay alone. A choice that is about to be disabled is first replaced by Butterworth, so no
  // disabled radio stays checked.
  if (delay) {
    filter_controls::SetCheckedControl(*this, kFilterMode2Radio, true);
    if (elliptic || Checked(*this, kFilterResponseRadio + kResponseInverseChebyshev)) {
      filter_controls::SetCheckedControl(*this, kFilterResponseRadio + kResponseButterworth, true);
    }
  } else if (Checked(*this, kFilterResponseRadio + kResponseBessel)) {
    filter_controls::SetCheckedControl(*this, kFilterResponseRadio + kResponseButterworth, true);
  }
  filter_controls::EnableControl(*this, kFilterResponseRadio + kResponseBessel, delay);
  for (const int id : {kFilterMode1Radio, kFilterResponseRadio + kResponseElliptic,
                       kFilterResponseRadio + kResponseInverseChebyshev}) {
    filter_controls::EnableControl(*this, id, !delay);
  }
  // Read after the corrections above, since they may just have switched the response to
  // Butterworth.
  const bool butterworth = Checked(*this, kFilterResponseRadio + kResponseButterworth);
  for (const int id : kRippleFields) filter_controls::EnableControl(*this, id, !butterworth);
}

// Designs the filter once for each response to learn its order. This leaves the sheet with the
// design of the last response tried, so the caller must run DesignFilter again for the chosen one,
// as RedesignAndFillGrid does.
void CFilterDesignPage::ShowResponseOrders() {
  const int saved = spec_.Response;
  // Quiet is raised during the trials and dropped again before the chosen response is designed.
  sheet_.Quiet = 1;
  const int last = sheet_.IsActive ? kFilterResponseCount - 1 : kResponseChebyshev;
  for (int r = 0; r <= last; ++r) {
    int order = 2;
    // Bessel is not designed here; its label shows the fixed order 2.
    if (r != kResponseBessel) {
      spec_.Response = r;
      DesignFilter(sheet_, 0);
      order = sheet_.Order;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", order);
    if (QWidget* label = FindControl(*this, kFilterOrderLabel + r)) SetControlText(*label, text);
  }
  sheet_.Quiet = 0;
  // The loop overwrote the response in the requirements, so it is put back before anything else
  // uses them.
  spec_.Response = saved;
}

void CFilterDesignPage::RedesignAndFillGrid() {
  StoreSpecification();
  ShowResponseOrders();
  // After a refusal the last accepted requirements return. Fields, radios and group boxes must
  // follow them, because the next StoreSpecification would otherwise read the refused values in
  // again. The orders and the design are then made once more.
  if (DesignFilter(sheet_, 0) != 0) {
    spec_ = sheet_.LastGoodSpec;
    ShowSpecFields();
    ShowSpecRadios();
    UpdateSpecificationControls();
    DrawFilterTemplate();
    ShowResponseOrders();
    DesignFilter(sheet_, 0);
  }
  // Tested before the flags are cleared below: the plot data is rebuilt when stage values were
  // computed afresh or an option changed, and only if a plot dialog exists.
  if (sheet_.SetArrays != 0 || sheet_.OptionsChanged != 0) {
    if (CFltPlotDlg* plot = sheet_.PlotDialog()) plot->Plot().RebuildData();
  }
  int odd = 0;
  int low_high = 0;
  const int n = FilterStageCount(sheet_, &odd, &low_high);
  // Cleared once the design has used it. Later redesigns then import the stored stage values,
  // including those the user edits, until ChangeRefresh sets the flag again.
  sheet_.SetArrays = 0;
  sheet_.OptionsChanged = 0;
  // The scroll position is read before clear() empties the grid and puts the view back at the top.
  const int top_row = grid_.verticalScrollBar() != nullptr ? grid_.verticalScrollBar()->value() : 0;
  grid_.clear();
  // Gain is indexed by the stage number from 1, as in the stage transforms, so slot n is the last
  // stage. It is set before the rows are filled.
  if (odd && low_high && n >= 0 && n < kFilterStageSlots) sheet_.Gain[static_cast<size_t>(n)] = 1.0;
  for (int i = 0; i < n && i < kFilterStageSlots; ++i) {
    char text[16];
    // Rows count from 0, the stage numbers shown from 1.
    std::snprintf(text, sizeof text, "%d", i + 1);
    grid_.SetCell(0, i, text);
    grid_.FillFilterStageRow(i);
  }
  // The same rows stay in view.
  if (top_row != 0 && grid_.verticalScrollBar() != nullptr) grid_.verticalScrollBar()->setValue(top_row);
}

void CFilterDesignPage::ChangeRefresh() {
  // A focus loss during the redesign can lead back here through the event filter; such a nested
  // call is turned away, as it would store half-updated controls.
  if (DesignRefreshBusy != 0) return;
  // The requirements changed, so F0, Q0 and FN are computed afresh and earlier edits of the stages
  // are replaced.
  sheet_.SetArrays = 1;
  DesignRefreshBusy = 1;
  UpdateSpecificationControls();
  RedesignAndFillGrid();
  DesignRefreshBusy = 0;
}

void CFilterDesignPage::OnTypeClicked(int type) {
  // A click on the radio already chosen must not reach ChangeRefresh, which would discard edited
  // stage values.
  if (type == spec_.Type) return;
  spec_.Type = type;
  sheet_.typeCaption = DesignTypeName(type);
  if (type == kFilterDelay) {
    filter_controls::SetCheckedControl(*this, kFilterMode2Radio, true);
    // The stored mode is set along with the radio, because ShowModeRadio checks the radio again
    // from this value during the refresh.
    spec_.Mode[kFilterDelay] = 2;
  }
  ChangeRefresh();
  // Drawn after the refresh, since a refused design may have put another type or mode back.
  DrawFilterTemplate();
}

void CFilterDesignPage::OnResponseClicked(int response) {
  // spec_.Response still holds the previous response here: the click changed the radio alone, and
  // StoreSpecification takes it over during ChangeRefresh. That is what lets the code below tell
  // where the user comes from.
  if (response == spec_.Response) return;
  if (spec_.Response == kResponseButterworth) {
    // The ripple fields showed the half-power point: they show the ripples again.
    for (size_t k = 0; k < std::size(kRippleFields); ++k) {
      double* value = SpecValue(spec_, kRippleFields[k]);
      // Copies exist if a click on Butterworth made them. When the page opened with Butterworth
      // already chosen there are none, and the stored ripples are shown as they stand.
      if (ripplesKept_) *value = ripplesBeforeButterworth_[k];
      // The fields must show the ripples before ChangeRefresh, which reads them back as the
      // requirements of the new response.
      SetDialogFieldFormatted(*this, kRippleFields[k], "%.16g", *value);
    }
    ripplesKept_ = false;
  } else if (response == kResponseButterworth) {
    // The Butterworth design puts the half-power ripple into the requirements: the ripples the
    // user gave are kept for the next response.
    for (size_t k = 0; k < std::size(kRippleFields); ++k) ripplesBeforeButterworth_[k] = *SpecValue(spec_, kRippleFields[k]);
    ripplesKept_ = true;
  }
  ChangeRefresh();
}

void CFilterDesignPage::OnModeClicked(int mode) {
  // Stored before the refresh, as ShowModeRadio sets the radio from this slot. The other types
  // keep their own mode.
  spec_.Mode[static_cast<size_t>(std::clamp(spec_.Type, 0, kFilterTypeCount - 1))] = mode;
  ChangeRefresh();
  DrawFilterTemplate();
}

void CFilterDesignPage::DrawFilterTemplate() {
  const QSize size = pictureLabel_->size().isEmpty() ? QSize(kPictureWidth, kPictureHeight) : pictureLabel_->size();
  picture_ = QPixmap(size);
  QPainter p(&picture_);
  // The picture explains mode 1 requirements, so for mode 2 and for delay the area is filled with
  // the plain button colour.
  const bool none = Checked(*this, kFilterTypeRadio + kFilterDelay) || Checked(*this, kFilterMode2Radio);
  if (none) {
    p.fillRect(picture_.rect(), ColorSlotColor(kButtonFaceSlot));
  } else {
    DrawRequirementsPicture(p, spec_.Type, size.width(), size.height());
  }
  // The painter must let go of the pixmap before the label takes it.
  p.end();
  pictureLabel_->setPixmap(picture_);
}
