/*
 * Renders help topics as HTML and shows them beside a chapter tree and a keyword index. Topic ids
 * tie the parts together: tree and list rows carry one in their user role, links carry one in
 * their URL, and clicks on either end in ShowTopic. That method picks a topic's page or the
 * contents page and hands it to ShowPage, which also records the id shown. The host at the end
 * creates the window on demand and passes help requests from the rest of the program to it.
 */
#include "app/ui/help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help_file.h"
#include "app/ui/main_frame.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_format.h"
#include "core/show_message.h"
#include "core/string_table.h"

namespace {

constexpr int kStringHelpCaption = 30970;
constexpr int kStringContents = 30971;
constexpr int kStringIndex = 30972;
constexpr int kStringSeeAlso = 30973;
constexpr int kStringNoTopic = 30974;
constexpr int kStringIndexPrompt = 30975;

// TopicLink writes this scheme and OnLink accepts no other, so a topic with id 12 is linked as
// topic:12.
constexpr char kTopicScheme[] = "topic";

QString Text(int id) { return QString::fromStdString(StringText(id)); }

// Help text goes through here before it is joined into HTML; otherwise a "<" or "&" in a title or
// paragraph would be read as markup.
std::string Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped().toStdString(); }

std::string TopicLink(const HelpTopic& topic) {
  return "<a href=\"" + std::string(kTopicScheme) + ":" + std::to_string(topic.id) + "\">" + Escaped(topic.title) +
         "</a>";
}

// The contents page: each chapter's title over the links to its topics; `note` above them.
std::string ContentsPage(const HelpTopicFile& help, const std::string& note) {
  std::string html = "<h2>" + Escaped(StringText(kStringContents)) + "</h2>";
  if (!note.empty()) html += "<p><i>" + Escaped(note) + "</i></p>";
  for (const HelpChapter& chapter : help.chapters) {
    html += "<h3>" + Escaped(chapter.title) + "</h3><ul>";
    for (int32_t id : chapter.topics) {
      // An id without a topic is left out, though its chapter keeps its heading.
      if (const HelpTopic* topic = help.FindTopic(id)) html += "<li>" + TopicLink(*topic) + "</li>";
    }
    html += "</ul>";
  }
  return html;
}

}  // namespace

std::string HelpTopicPage(const HelpTopic& topic) {
  std::string html = "<h2>" + Escaped(topic.title) + "</h2>";
  bool in_list = false;
  size_t start = 0;
  // The bound includes the text's size, where substr still yields an empty string. For "A\n- B" (5
  // characters) the lines start at 0 and 2, then start becomes 6 and the loop ends.
  while (start <= topic.text.size()) {
    size_t end = topic.text.find('\n', start);
    if (end == std::string::npos) end = topic.text.size();
    const std::string line = topic.text.substr(start, end - start);
    start = end + 1;
    // Skipped before in_list is touched, so a blank line between two items does not split their
    // list.
    if (line.empty()) continue;
    const bool item = line.starts_with("- ");
    if (item && !in_list) html += "<ul>";
    if (!item && in_list) html += "</ul>";
    in_list = item;
    html += item ? "<li>" + Escaped(line.substr(2)) + "</li>" : "<p>" + Escaped(line) + "</p>";
  }
  // Text whose last line is an item leaves the list open.
  if (in_list) html += "</ul>";
  const HelpTopicFile& help = ProgramHelp();
  std::string related;
  for (int32_t id : topic.related) {
    const HelpTopic* other = help.FindTopic(id);
    if (other == nullptr) continue;
    // Tests the links gathered so far rather than the position, so a related id without a topic
    // leaves no stray comma.
    if (!related.empty()) related += ", ";
    related += TopicLink(*other);
  }
  if (!related.empty()) html += "<p><b>" + Escaped(StringText(kStringSeeAlso)) + ":</b> " + related + "</p>";
  return html;
}

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(Text(kStringHelpCaption));
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  tabs_ = new QTabWidget(splitter);
  contents_ = new QTreeWidget(tabs_);
  contents_->setHeaderHidden(true);
  tabs_->addTab(contents_, Text(kStringContents));

  auto* index = new QWidget(tabs_);
  auto* index_layout = new QVBoxLayout(index);
  index_layout->addWidget(new QLabel(Text(kStringIndexPrompt), index));
  index_field_ = new QLineEdit(index);
  index_list_ = new QListWidget(index);
  index_layout->addWidget(index_field_);
  index_layout->addWidget(index_list_);
  tabs_->addTab(index, Text(kStringIndex));

  page_ = new QTextBrowser(splitter);
  // With its own link handling on, the browser would try to load topic URLs as documents. Switched
  // off, it still emits anchorClicked, which OnLink handles.
  page_->setOpenLinks(false);
  splitter->setStretchFactor(1, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);
  resize(760, 520);
  splitter->setSizes({220, 540});

  FillContents();
  FillIndex();
  connect(page_, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnLink);
  connect(contents_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (const int id = item->data(0, Qt::UserRole).toInt(); id > 0) ShowTopic(id);
  });
  connect(contents_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (const int id = item->data(0, Qt::UserRole).toInt(); id > 0) ShowTopic(id);
  });
  // textEdited fires for the user's typing but not for setText, which is why ShowIndex selects the
  // entry itself.
  connect(index_field_, &QLineEdit::textEdited, this, [this](const QString& key) { SelectIndexEntry(key); });
  connect(index_field_, &QLineEdit::returnPressed, this, [this] {
    // Return opens the selected row, not the typed text; without a current row it does nothing.
    if (QListWidgetItem* item = index_list_->currentItem()) ShowTopic(item->data(Qt::UserRole).toInt());
  });
  connect(index_list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toInt()); });
  connect(index_list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toInt()); });
}

void CHelpWindow::FillContents() {
  const HelpTopicFile& help = ProgramHelp();
  for (const HelpChapter& chapter : help.chapters) {
    auto* chapter_item = new QTreeWidgetItem(contents_, {QString::fromStdString(chapter.title)});
    // Zero marks a chapter: the tree's handlers ignore ids that are not positive, so clicking a
    // chapter leaves the page alone.
    chapter_item->setData(0, Qt::UserRole, 0);
    for (int32_t id : chapter.topics) {
      const HelpTopic* topic = help.FindTopic(id);
      if (topic == nullptr) continue;
      auto* item = new QTreeWidgetItem(chapter_item, {QString::fromStdString(topic->title)});
      item->setData(0, Qt::UserRole, id);
    }
  }
  contents_->expandAll();
}

void CHelpWindow::FillIndex() {
  for (const HelpIndexEntry& entry : ProgramHelp().Index()) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.keyword), index_list_);
    item->setData(Qt::UserRole, entry.topic);
  }
}

// Takes the first match in list order, ignoring case. An empty key matches the first row, and a
// key without a match keeps the previous selection.
void CHelpWindow::SelectIndexEntry(const QString& key) {
  for (int row = 0; row < index_list_->count(); ++row) {
    if (index_list_->item(row)->text().startsWith(key, Qt::CaseInsensitive)) {
      index_list_->setCurrentRow(row);
      index_list_->scrollToItem(index_list_->item(row), QAbstractItemView::PositionAtTop);
      return;
    }
  }
}

void CHelpWindow::ShowPage(const std::string& html, int32_t topic) {
  page_->setHtml(QString::fromStdString(html));
  current_ = topic;
}

bool CHelpWindow::ShowTopic(int32_t id) {
  const HelpTopicFile& help = ProgramHelp();
  // The contents id is treated as not found on purpose, so that it takes the branch that builds
  // the contents page.
  const HelpTopic* topic = id == kHelpContents ? nullptr : help.FindTopic(id);
  if (topic == nullptr) {
    // The contents topic is the contents page itself.
    const bool contents = id == kHelpContents && help.FindTopic(id) != nullptr;
    std::string note;
    if (!contents) {
      const MessageArg args[] = {id};
      note = FormatMessageText(StringText(kStringNoTopic), args);
    }
    std::string html = ContentsPage(help, note);
    // The contents topic's own text goes above the chapter list. For an unknown id the list stands
    // alone under the note, and 0 is recorded as the current topic.
    if (contents) html = HelpTopicPage(*help.FindTopic(id)) + html;
    ShowPage(html, contents ? id : 0);
    // Only the contents page switches tabs; a topic opened from the index leaves the index in
    // front.
    tabs_->setCurrentIndex(0);
    return contents;
  }
  ShowPage(HelpTopicPage(*topic), id);
  return true;
}

void CHelpWindow::ShowContents() { ShowTopic(kHelpContents); }

void CHelpWindow::ShowIndex(const std::string& key) {
  tabs_->setCurrentIndex(1);
  index_field_->setText(QString::fromStdString(key));
  SelectIndexEntry(index_field_->text());
  index_field_->setFocus();
}

void CHelpWindow::OnLink(const QUrl& link) {
  // The path of topic:12 is "12". Links with another scheme are ignored.
  if (link.scheme() == kTopicScheme) ShowTopic(link.path().toInt());
}

CHelpWindow* ProgramHelpHost::Open() {
  // Closing the window deletes it, which resets the QPointer to null, so the next request builds a
  // new one. The help file's error is checked only at that point, not while a window is open.
  if (window_ == nullptr) {
    if (const int error = ProgramHelpError(); error != kOk) {
      ShowMessage("E", error, ProgramFilePath(kHelpFileName));
      // The next request reads the file again, in case it has been put back.
      ReloadProgramHelp();
      return nullptr;
    }
    window_ = new CHelpWindow(TheMainFrame);
    window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

void ProgramHelpHost::ShowContextHelp(int help_id) {
  if (CHelpWindow* window = Open()) window->ShowTopic(help_id);
}

bool ProgramHelpHost::ShowHelpKey(const std::string& keyword) {
  const std::vector<const HelpTopic*> topics = ProgramHelp().FindKeyword(keyword);
  // False tells the caller that the keyword has no topic, and no window is opened for it.
  if (topics.empty()) return false;
  CHelpWindow* window = Open();
  // Still true: the keyword was found, and Open has already reported why the window is missing.
  if (window == nullptr) return true;
  // A keyword of several topics (a statement and a kind of the same name) shows the index at
  // it, where the user chooses.
  if (topics.size() == 1) {
    window->ShowTopic(topics.front()->id);
  } else {
    window->ShowIndex(keyword);
  }
  return true;
}

ProgramHelpHost& TheProgramHelpHost() {
  static ProgramHelpHost host;
  return host;
}
