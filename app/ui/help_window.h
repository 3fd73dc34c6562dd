// The help window: the topics of the program's help file (app/help_file.h), with its contents
// and its keyword index beside the page of the topic shown. It is the program's help host
// (framework/ui/dialog_host.h): the Help buttons of dialogs and sheets, the Help mode of circuit
// windows and keyword help open their topics in it, and the Help menu opens its contents
// (Contents, F1), its index (Search for Help On...) and the Product Support topic.
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>
#include <QWidget>

#include "framework/ui/dialog_host.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QUrl;
struct HelpTopic;

constexpr int kCommandHelpContents = 17800;
constexpr int kCommandHelpSearch = 17801;
constexpr int kCommandProductSupport = 17802;

class CHelpWindow : public QWidget {
 public:
  explicit CHelpWindow(QWidget* parent);

  // Shows the topic of the id; without one, the contents with a line saying so. False when the
  // id has no topic.
  bool ShowTopic(int32_t id);
  // The contents page, with the Contents tab in front.
  void ShowContents();
  // The Index tab in front, its field holding the key and the list at the first keyword that
  // begins with it.
  void ShowIndex(const std::string& key);

  // The id of the topic shown, 0 for the contents page.
  int32_t CurrentTopic() const { return current_; }
  QTextBrowser& Page() { return *page_; }
  QTreeWidget& ContentsTree() { return *contents_; }
  QLineEdit& IndexField() { return *index_field_; }
  QListWidget& IndexList() { return *index_list_; }

 private:
  void FillContents();
  void FillIndex();
  void SelectIndexEntry(const QString& key);
  void ShowPage(const std::string& html, int32_t topic);
  void OnLink(const QUrl& link);

  QTabWidget* tabs_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QLineEdit* index_field_ = nullptr;
  QListWidget* index_list_ = nullptr;
  QTextBrowser* page_ = nullptr;
  int32_t current_ = 0;
};

// The program's help: the window, made when first asked for and kept until the main window
// closes, and the help host that the program installs at start-up.
class ProgramHelpHost : public DialogHost {
 public:
  void ShowContextHelp(int help_id) override;
  bool ShowHelpKey(const std::string& keyword) override;
  // The window, made (over the main window) and shown; null when the help file cannot be read
  // (the read's error was reported).
  CHelpWindow* Open();
  // The window when open, else null.
  CHelpWindow* Window() const { return window_; }

 private:
  QPointer<CHelpWindow> window_;
};

ProgramHelpHost& TheProgramHelpHost();

// The HTML page of a topic: its title, its paragraphs and lists, and the links to its related
// topics (URLs "topic:ID").
std::string HelpTopicPage(const HelpTopic& topic);
