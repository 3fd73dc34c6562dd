/*
 * Lets readers of a file get the text of the window that has it open. A lookup goes through the
 * MDI subwindows by title and hands out a WindowText, which reaches through the frame to its view
 * for text, modified state and saving. The finder owns these sources and reuses them, so repeated
 * lookups of one window give the same pointer.
 */
#include "framework/ui/open_window_texts.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/case_compare.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"

class OpenWindowTexts::WindowText : public OpenTextSource {
 public:
  explicit WindowText(CMDIFrame& frame) : frame_(&frame), kind_(frame.kind) {}

  CMDIFrame* Frame() const { return frame_.data(); }

  std::string Text() const override {
    if (frame_.isNull()) return std::string();
    auto* view = dynamic_cast<CCTDraw*>(frame_->view);
    return view != nullptr && view->textArea != nullptr ? view->textArea->GetText() : std::string();
  }
  int WindowKind() const override { return kind_; }
  bool IsModified() const override {
    const auto* view = frame_.isNull() ? nullptr : dynamic_cast<const CIODraw*>(frame_->view);
    return view != nullptr && view->IsModified();
  }
  int SaveToItsFile() override {
    auto* view = frame_.isNull() ? nullptr : dynamic_cast<CIODraw*>(frame_->view);
    return view != nullptr ? view->Save() : 0;
  }
  // The text changes with every keystroke: the stream counts its lines each time it loads it.
  int CachedLineCount() const override { return 0; }
  void SetCachedLineCount(int) override {}

 private:
  // A guarded pointer: it turns null when the frame is destroyed, which the methods above test
  // before they touch the view.
  QPointer<CMDIFrame> frame_;
  int kind_;
};

OpenWindowTexts::OpenWindowTexts() = default;
OpenWindowTexts::~OpenWindowTexts() = default;

OpenTextSource* OpenWindowTexts::FindOpenTextSource(const std::string& file_name) {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr || file_name.empty()) return nullptr;
  for (QMdiSubWindow* sub_window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(sub_window);
    if (frame == nullptr || (frame->kind != kWindowSchematic && frame->kind != kWindowTextCircuit)) continue;
    if (!EqualsNoCase(frame->GetTitle(), file_name)) continue;
    for (const std::unique_ptr<WindowText>& source : sources_) {
      // A closed window's source has a null frame and so cannot match a live one, even at a reused
      // address. A frame whose kind has changed gets a new source.
      if (source->Frame() == frame && source->WindowKind() == frame->kind) return source.get();
    }
    sources_.push_back(std::make_unique<WindowText>(*frame));
    // The vector holds pointers, so sources handed out earlier stay valid when it grows.
    return sources_.back().get();
  }
  return nullptr;
}

void InstallOpenWindowTexts(bool install) {
  static OpenWindowTexts finder;
  SetOpenTextSourceFinder(install ? &finder : nullptr);
}
