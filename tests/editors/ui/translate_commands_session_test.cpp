// Scripted sessions of the File menu's Translate popup on a schematic in the real main window:
// the copies in the older circuit formats are written where the save dialog says, read back by
// File Open into windows with the same parts, and leave the window's own file and mark alone;
// the PCB netlists of the four formats are written with the parts renamed in the order of their
// places, shown in text windows with the error listing, and the schematic keeps its own names
// with nothing left to undo.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/translate_commands.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "libraries/pcb_netlist_writer.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// A low-pass filter whose parts are named out of the order of their places: R7 at 10,10, C9 at
// 14,10, R3 at 14,18. Every part but the source has a package.
constexpr const char* kNamedOutOfOrder =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,DC 1\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,10,10\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,R7\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,AXIAL-0.4\nStyle=0\n"
    "\n[Comp]\nName=Capacitor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,C9\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1U\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,RADIAL-0.1\nStyle=0\n"
    "\n[Comp]\nName=Ground\nGrid=18,10\n"
    "\n[Wire]\nGrids=14,10,14,18\n"
    "\n[Comp]\nName=Resistor\nGrid=14,18\n\n[Attr]\nONV=0,-12,PART,R3\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,0805\nStyle=0\n"
    "\n[Comp]\nName=Ground\nGrid=18,18\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,18\n";

std::string ReadTranslatedFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> PartNames(const Circuit& circuit) {
  std::vector<std::string> names;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    const std::string name = GetAttributeValue(item, kAttrPart);
    if (item->kind == kItemComponent && item->live == 1 && !name.empty()) names.push_back(name);
  }
  return names;
}

class TranslateCommandsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_translate_", QSize(1000, 760));
    circuit_path_ = home_ / "data" / "LOWPASS.CIR";
    std::ofstream(circuit_path_, std::ios::binary) << kNamedOutOfOrder;
  }

  static CMDIFrame* WindowOf(const fs::path& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == path) return frame;
    }
    return nullptr;
  }
  static CCirDraw* SchematicOf(const fs::path& path) {
    CMDIFrame* frame = WindowOf(path);
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }
  static CTxtDraw* TextWindowOf(const fs::path& path) {
    CMDIFrame* frame = WindowOf(path);
    return frame != nullptr ? dynamic_cast<CTxtDraw*>(frame->view) : nullptr;
  }
  // The Translate item chosen with the save dialog answered by the path.
  static void Translate(int command, const fs::path& path) {
    AnswerFileDialogsWith(path);
    ChooseMainMenuItem(command);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
  }

  fs::path circuit_path_;
};

// Both older versions: the copy holds the version's header, opens again with the same parts, and
// the circuit's window keeps its title and its modified mark.
TEST_F(TranslateCommandsSessionTest, OlderVersionCopiesAreWrittenAndReadBackWithTheSameParts) {
  ASSERT_NE(OpenThroughFileOpen(circuit_path_), nullptr);
  CCirDraw* view = SchematicOf(circuit_path_);
  ASSERT_NE(view, nullptr);
  // A change the copy must not count as saved: the grid shown.
  ChooseMainMenuItem(kCommandShowGrid);
  ASSERT_TRUE(view->IsModified());
  const std::vector<std::string> parts = PartNames(view->circuit);
  ASSERT_EQ(parts, (std::vector<std::string>{"V1", "R7", "C9", "R3"}));

  struct Case {
    int command;
    const char* file;
    const char* header;
  };
  const Case cases[] = {
      {kCommandSaveVersion503, "OLD503.CIR", "5.03\r\nQuanterel V\r\nBrindlewick\r\n"},
      {kCommandSaveVersion520, "OLD520.CIR", "[Main]\r\nFileType=CIR\r\nVersion=5.20\r\nProgram=Quanterel V\r\n"},
  };
  for (const Case& c : cases) {
    const fs::path copy = home_ / "data" / c.file;
    TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
    Translate(c.command, copy);
    ASSERT_TRUE(fs::exists(copy)) << c.file << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(ReadTranslatedFile(copy).rfind(c.header, 0), 0u) << c.file;
    EXPECT_EQ(fs::path(view->GetFrameTitle()), circuit_path_);
    EXPECT_TRUE(view->IsModified()) << c.file;
    EXPECT_TRUE(view->Document().modified) << c.file;

    CMDIFrame* reopened = OpenThroughFileOpen(copy);
    ASSERT_NE(reopened, nullptr) << c.file << (messages_.empty() ? "" : messages_.back());
    auto* copy_view = dynamic_cast<CCirDraw*>(reopened->view);
    ASSERT_NE(copy_view, nullptr);
    EXPECT_EQ(PartNames(copy_view->circuit), parts) << c.file;
    const SchematicItem* r7 = copy_view->circuit.items.head;
    while (r7 != nullptr && GetAttributeValue(r7, kAttrPart) != "R7") r7 = r7->next;
    ASSERT_NE(r7, nullptr);
    EXPECT_EQ(GetAttributeValue(r7, kAttrValue), "1K") << c.file;
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, std::string("translate_reopened_") + c.file));
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Each format writes its netlist with the renamed parts (R7 at 10,10 is R1, R3 at 14,18 is R2,
// C9 is C1) and shows it with the error listing, which names the source without a package; the
// schematic keeps its names, its unmodified state and has nothing to undo.
TEST_F(TranslateCommandsSessionTest, PcbNetlistsUseRenumberedPartsAndLeaveTheSchematicAsItWas) {
  ASSERT_NE(OpenThroughFileOpen(circuit_path_), nullptr);
  CCirDraw* view = SchematicOf(circuit_path_);
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->IsModified());

  struct Case {
    int command;
    const char* file;
    const char* footprint;  // the resistor R1's footprint in the format
  };
  const Case cases[] = {
      {kCommandPcbProtel1, "PROTEL1.NET", "AXIAL0.4"},
      {kCommandPcbProtel2, "PROTEL2.NET", "AXIAL0.4"},
      {kCommandPcbAccel, "ACCEL.NET", "AX400"},
      {kCommandPcbOrcad, "ORCAD.NET", "AXIAL.400"},
  };
  for (const Case& c : cases) {
    const fs::path netlist = home_ / "data" / c.file;
    fs::path listing = netlist;
    listing.replace_extension(".ERR");
    TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
    Translate(c.command, netlist);
    ASSERT_TRUE(fs::exists(netlist)) << c.file << (messages_.empty() ? "" : messages_.back());
    const std::string text = ReadTranslatedFile(netlist);
    for (const char* name : {"R1", "R2", "C1", c.footprint}) {
      EXPECT_NE(text.find(name), std::string::npos) << c.file << " " << name << "\n" << text << "\n" << ReadTranslatedFile(listing);
    }
    for (const char* name : {"R7", "R3", "C9"}) EXPECT_EQ(text.find(name), std::string::npos) << c.file << " " << name;
    // Both files are shown in text windows, the netlist in front.
    CTxtDraw* shown = TextWindowOf(netlist);
    ASSERT_NE(shown, nullptr) << c.file;
    EXPECT_EQ(shown->Edit().GetText(), text);
    CTxtDraw* errors = TextWindowOf(listing);
    ASSERT_NE(errors, nullptr) << c.file;
    EXPECT_NE(errors->Edit().GetText().find("Warning 'V1' has no Package"), std::string::npos) << errors->Edit().GetText();
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, std::string("pcb_netlist_") + c.file));

    EXPECT_EQ(PartNames(view->circuit), (std::vector<std::string>{"V1", "R7", "C9", "R3"})) << c.file;
    EXPECT_FALSE(view->IsModified()) << c.file;
    EXPECT_FALSE(view->Document().modified) << c.file;
    EXPECT_EQ(view->lastAction, kUndoNothing) << c.file;
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A name with the listing's extension is refused with the message and nothing is written; a
// cancelled dialog writes nothing and says nothing.
TEST_F(TranslateCommandsSessionTest, AnErrNameIsRefusedAndACancelWritesNothing) {
  ASSERT_NE(OpenThroughFileOpen(circuit_path_), nullptr);
  CCirDraw* view = SchematicOf(circuit_path_);
  ASSERT_NE(view, nullptr);
  Translate(kCommandPcbAccel, home_ / "data" / "LOWPASS.ERR");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("File Name can't have an Extension of 'ERR'.", 0), 0u) << messages_[0];
  EXPECT_FALSE(fs::exists(home_ / "data" / "LOWPASS.ERR"));

  SetModalDialogTestHook([](QDialog& dialog) { dialog.reject(); });
  ChooseMainMenuItem(kCommandPcbOrcad);
  ChooseMainMenuItem(kCommandSaveVersion503);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(fs::exists(home_ / "data" / "LOWPASS.NET"));
  EXPECT_EQ(PartNames(view->circuit), (std::vector<std::string>{"V1", "R7", "C9", "R3"}));
}

}  // namespace
