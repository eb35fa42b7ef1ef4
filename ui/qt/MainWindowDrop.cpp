// Files and folders dropped on the window.
#include "ui/qt/MainWindow.h"

#include "ui/TFormMain.h"
#include "ui/qt/MainWindowShared.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace norvale_mainwindow;

namespace {

// Only URLs that name local files count; null data or a drop of web links alone gives an empty
// list.
std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(Std(url.toLocalFile()));
  return paths;
}

}  // namespace

// Refusing here, with no form or no local file, keeps the drop from being offered to this window
// at all.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (form_ && !LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  // The form gets the paths in the order the URLs came.
  std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (!form_ || paths.empty()) return;
  event->acceptProposedAction();
  form_->FilesDropped(paths);
}
