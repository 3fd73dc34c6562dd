// The small dialogs of the shape editor: a name (a new shape, a new shape file), the point count
// of a new polygon, the shape to include ("Choose Root Shape"), and the text of a TEXT object;
// and the measuring of a text object's rectangle in its font.
#pragma once

#include <string>

#include "core/font_spec.h"
#include "framework/ui/dialog_base.h"

class QListWidget;
struct Shape;
struct ShapeObject;

constexpr int kSmallDialogEdit = 101;
constexpr int kNewShapeNameTemplate = 17311;
constexpr int kNewShapeFileTemplate = 17313;
constexpr int kRootShapeTemplate = 17310;
constexpr int kPointCountTemplate = 12910;
constexpr int kShapeTextTemplate = 3105;

// One edit field with OK and Cancel: "New Shape Name:" (at most 16 characters), "New Shape File:"
// and "Point Count:". OK copies the text into the caller's buffer.
class CAddGetName : public CDialog2 {
 public:
  CAddGetName(int template_id, QWidget* parent, std::string& buffer);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string& buffer_;
};

// The point count of a new polygon: OK reads the field as a signed integer.
class CObjEditPolyCnt : public CAddGetName {
 public:
  CObjEditPolyCnt(QWidget* parent, int& count);
  void OnOK() override;

 private:
  std::string text_;
  int& count_;
};

// "Choose Root Shape": the shapes of the current file (when it has more than one); the one
// selected last is the result.
class CRootEditDlg : public CDialog2 {
 public:
  explicit CRootEditDlg(QWidget* parent);
  bool OnInitDialog() override;
  Shape* Result() const { return result_; }

 private:
  QListWidget* list_;
  Shape* result_ = nullptr;
};

// Runs "Choose Root Shape"; the chosen shape after OK, else null.
Shape* ChooseRootShape(QWidget* parent);
// Runs the text dialog with the text and font; false on Cancel.
bool AskShapeText(QWidget* parent, std::string& text, FontSpec& font);
// Sets a TEXT object's rectangle from its text in its font: from its anchor, as wide as its
// widest line and as high as its lines.
void MeasureTextObject(ShapeObject& object);

// The Mirror dialog: "Vertical" or "Horizontal" reflection ("Copy text" is not used by shapes).
constexpr int kMirrorTemplate = 17208;
constexpr int kMirrorHorizontal = 11300;
constexpr int kMirrorVertical = 11301;
constexpr int kMirrorCopyText = 11303;

class CMirrorDlg : public CDialog2 {
 public:
  explicit CMirrorDlg(QWidget* parent);
  void OnOK() override;
  bool Horizontal() const { return horizontal_; }

 private:
  bool horizontal_ = false;
};
