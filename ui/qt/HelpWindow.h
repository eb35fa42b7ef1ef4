#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QTextBrowser;

// The help page in a window of Norvale's own, so no web browser is needed.
// Links within the help are followed in it; any other link (a web page, a
// mail address) is handed to onOutsideLink, which opens it with the desktop.
class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent);

  // Shows the page (a local HTML file) and brings the window to the front.
  void showPage(const QString& path);

  std::function<void(const QString& target)> onOutsideLink;

  QTextBrowser* browser() const { return browser_; }

 protected:
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  void follow(const QUrl& link);

  QTextBrowser* browser_;
};
