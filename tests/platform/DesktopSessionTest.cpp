// The D-Bus desktop session against a real bus: a dbus-daemon started for
// the test, with small stand-ins for the notification service, logind and
// the screen saver registered on it.
#include "platform/DBusDesktopSession.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// org.freedesktop.Notifications as a desktop provides it, recording calls.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString app, summary, body;
    QStringList actions;
  };
  std::vector<Call> calls;

 public slots:
  uint Notify(const QString& app, uint /*replaces*/, const QString& /*icon*/, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& /*hints*/, int /*timeout*/) {
    calls.push_back({app, summary, body, actions});
    return static_cast<uint>(40 + calls.size());
  }
};

// logind's Manager.Inhibit: the answer is the write end of a pipe, and the
// lock lasts while any copy of it is open, which the read end tells.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  std::vector<QStringList> calls;
  int readEnd = -1;
  ~FakeLogind() override {
    if (readEnd >= 0) ::close(readEnd);
  }
  // Whether the inhibitor's descriptor is still open somewhere.
  bool held() const {
    char c;
    return ::read(readEnd, &c, 1) < 0 && errno == EAGAIN;
  }

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
    calls.push_back({what, who, why, mode});
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return {};
    readEnd = fds[0];
    QDBusUnixFileDescriptor answer(fds[1]);  // a copy travels; ours closes now
    ::close(fds[1]);
    return answer;
  }
};

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  std::vector<QString> calls;

 public slots:
  uint Inhibit(const QString& app, const QString& reason) {
    calls.push_back("Inhibit " + app + " " + reason);
    return 7;
  }
  void UnInhibit(uint cookie) { calls.push_back("UnInhibit " + QString::number(cookie)); }
};

// A dock listening for com.canonical.Unity.LauncherEntry "Update" from anyone.
class LauncherListener : public QObject {
  Q_OBJECT
 public:
  struct Update {
    QString path, appUri;
    QVariantMap properties;
  };
  std::vector<Update> updates;

 public slots:
  void update(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2) return;
    updates.push_back(
        {message.path(), arguments[0].toString(), qdbus_cast<QVariantMap>(arguments[1].value<QDBusArgument>())});
  }
};

class DesktopSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto result = testing_support::RunProgram(
        {"dbus-daemon", "--session", "--fork", "--nosyslog", "--print-address=1", "--print-pid=1"});
    if (!result.started || result.exitCode != 0)
      GTEST_SKIP() << "no dbus-daemon could be started (package dbus-daemon): " << result.output;
    std::istringstream lines(result.output);
    std::getline(lines, address_);
    lines >> daemonPid_;
    ASSERT_FALSE(address_.empty());
    ASSERT_GT(daemonPid_, 0);
    app_.emplace(argc_, nullptr);
  }

  void TearDown() override {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    app_.reset();
    if (daemonPid_ > 0) ::kill(daemonPid_, SIGTERM);
  }

  // A connection of its own to the test's bus.
  QDBusConnection Connect(const QString& name) {
    names_.push_back(name);
    return QDBusConnection::connectToBus(QString::fromStdString(address_), name);
  }

  // A service on a connection of its own, serving object at path.
  void Serve(const QString& service, const QString& path, QObject* object) {
    QDBusConnection c = Connect(service);
    ASSERT_TRUE(c.isConnected());
    ASSERT_TRUE(c.registerObject(path, object, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(c.registerService(service));
  }

  // Runs the event loop until done() holds (at most 10 s).
  bool Until(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  std::string address_;
  pid_t daemonPid_ = 0;
  int argc_ = 1;
  std::optional<QCoreApplication> app_;
  std::vector<QString> names_;
};

// The notification carries the texts and the button, and pressing the
// button (the service's ActionInvoked) runs the window's action once.
TEST_F(DesktopSessionTest, NotificationWithItsButton) {
  FakeNotifications service;
  Serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications", &service);
  platform::DBusDesktopSession session(Connect("client"), std::nullopt);
  int pressed = 0;
  ASSERT_TRUE(
      session.notify("12 files converted, 1 failed", "Saved in /home/u/Videos/", "Open folder", [&] { ++pressed; }));
  ASSERT_TRUE(Until([&] { return !service.calls.empty(); }));
  const FakeNotifications::Call& call = service.calls[0];
  EXPECT_EQ(call.app, "Norvale");
  EXPECT_EQ(call.summary, "12 files converted, 1 failed");
  EXPECT_EQ(call.body, "Saved in /home/u/Videos/");
  EXPECT_EQ(call.actions, (QStringList{"open-folder", "Open folder"}));

  // A press of another notification's button, or another key, does
  // nothing; signals from one sender arrive in order, so the last press
  // tells the two before it have been seen.
  ASSERT_TRUE(Until([&] { return session.pendingCalls() == 0; }));
  QDBusConnection serviceBus = QDBusConnection("org.freedesktop.Notifications");
  auto press = [&](uint id, const QString& key) {
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    signal << id << key;
    EXPECT_TRUE(serviceBus.send(signal));
  };
  press(41, "open-folder");
  ASSERT_TRUE(Until([&] { return pressed == 1; }));
  press(99, "open-folder");
  press(41, "default");
  press(41, "open-folder");
  ASSERT_TRUE(Until([&] { return pressed == 2; }));

  // Without a button, nothing is listened for.
  session.notify("x", "", "", nullptr);
  ASSERT_TRUE(Until([&] { return service.calls.size() == 2; }));
  EXPECT_TRUE(service.calls[1].actions.isEmpty());
}

// Without a notification service nothing fails and nothing is shown; without
// a bus at all nothing is even tried.
TEST_F(DesktopSessionTest, NoServiceOrNoBus) {
  platform::DBusDesktopSession session(Connect("client"), std::nullopt);
  EXPECT_TRUE(session.notify("1 file converted", "", "Open folder", [] {}));
  EXPECT_TRUE(session.inhibitSleep("Converting videos"));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_FALSE(session.holdingInhibit());
  session.release();

  platform::DBusDesktopSession none(QDBusConnection("never-connected"), std::nullopt);
  EXPECT_FALSE(none.notify("1 file converted", "", "", nullptr));
  EXPECT_FALSE(none.inhibitSleep("Converting videos"));
  none.release();
}

// logind's lock: asked once for "sleep" in "block" mode, held while files
// convert, and its descriptor closed at release.
TEST_F(DesktopSessionTest, LogindLockHeldUntilRelease) {
  FakeLogind logind;
  Serve("org.freedesktop.login1", "/org/freedesktop/login1", &logind);
  platform::DBusDesktopSession session(Connect("client"), Connect("system"));
  ASSERT_TRUE(session.inhibitSleep("Converting videos"));
  session.inhibitSleep("Converting videos");  // already held: not asked again
  ASSERT_TRUE(Until([&] { return session.holdingInhibit(); }));
  ASSERT_EQ(logind.calls.size(), 1u);
  EXPECT_EQ(logind.calls[0], (QStringList{"sleep", "Norvale", "Converting videos", "block"}));
  EXPECT_TRUE(logind.held());
  session.release();
  EXPECT_FALSE(session.holdingInhibit());
  EXPECT_TRUE(Until([&] { return !logind.held(); }));
}

// No logind on the system bus: the screen saver's inhibit, and its cookie
// given back at release.
TEST_F(DesktopSessionTest, ScreenSaverWhenLogindIsMissing) {
  FakeScreenSaver saver;
  Serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", &saver);
  platform::DBusDesktopSession session(Connect("client"), Connect("system"));
  ASSERT_TRUE(session.inhibitSleep("Converting videos"));
  ASSERT_TRUE(Until([&] { return session.holdingInhibit(); }));
  session.release();
  ASSERT_TRUE(Until([&] { return saver.calls.size() == 2; }));
  EXPECT_EQ(saver.calls, (std::vector<QString>{"Inhibit Norvale Converting videos", "UnInhibit 7"}));
}

// The launcher entry's signal as a dock receives it: the desktop file's
// application URI, the progress as a double, the files left as an int64, and
// at the end one update that hides both.
TEST_F(DesktopSessionTest, LauncherProgressSignal) {
  LauncherListener dock;
  QDBusConnection dockBus = Connect("dock");
  ASSERT_TRUE(dockBus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &dock,
                              SLOT(update(QDBusMessage))));
  // The match rule reaches the bus before the session sends.
  ASSERT_TRUE(dockBus.interface()->isServiceRegistered(dockBus.baseService()));
  {
    platform::DBusDesktopSession session(Connect("client"), std::nullopt);
    session.showProgress(0.42, 3);
    session.clearProgress();
    session.clearProgress();  // nothing shown any more: nothing sent
    session.showProgress(0.5, 1);
  }  // gone while showing: the entry is cleared
  ASSERT_TRUE(Until([&] { return dock.updates.size() >= 4; }));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  ASSERT_EQ(dock.updates.size(), 4u);

  const LauncherListener::Update& shown = dock.updates[0];
  EXPECT_EQ(shown.appUri, "application://io.github.norvale.Norvale.desktop");
  EXPECT_TRUE(shown.path.startsWith("/com/canonical/unity/launcherentry/")) << shown.path.toStdString();
  EXPECT_EQ(shown.properties.value("progress").typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(shown.properties.value("progress").toDouble(), 0.42);
  EXPECT_EQ(shown.properties.value("progress-visible"), QVariant(true));
  EXPECT_EQ(shown.properties.value("count").typeId(), QMetaType::LongLong);
  EXPECT_EQ(shown.properties.value("count").toLongLong(), 3);
  EXPECT_EQ(shown.properties.value("count-visible"), QVariant(true));

  for (size_t i : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(i);
    const LauncherListener::Update& cleared = dock.updates[i];
    EXPECT_EQ(cleared.appUri, shown.appUri);
    EXPECT_EQ(cleared.path, shown.path);
    EXPECT_EQ(cleared.properties.value("progress-visible"), QVariant(false));
    EXPECT_EQ(cleared.properties.value("count-visible"), QVariant(false));
  }
  EXPECT_DOUBLE_EQ(dock.updates[2].properties.value("progress").toDouble(), 0.5);
}

}  // namespace

#include "DesktopSessionTest.moc"
