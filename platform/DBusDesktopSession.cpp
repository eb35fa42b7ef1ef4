#include "platform/DBusDesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <map>

namespace platform {
namespace {

const char kNotifyService[] = "org.freedesktop.Notifications";
const char kNotifyPath[] = "/org/freedesktop/Notifications";
const char kLogindService[] = "org.freedesktop.login1";
const char kLogindPath[] = "/org/freedesktop/login1";
const char kLogindManager[] = "org.freedesktop.login1.Manager";
const char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
const char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
const char kActionKey[] = "open-folder";
const char kLauncherInterface[] = "com.canonical.Unity.LauncherEntry";

QString LauncherAppUri() { return QString("application://") + kDesktopFileId + ".desktop"; }

// The path libunity sends from: its number is GLib's string hash of the
// application URI. Listeners match on the interface and the URI, so the
// number only keeps two programs' entries apart.
QString LauncherPath() {
  uint32_t hash = 5381;
  for (char c : LauncherAppUri().toUtf8()) hash = hash * 33 + static_cast<unsigned char>(c);
  return "/com/canonical/unity/launcherentry/" + QString::number(hash);
}

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The notification service's signals need a slot to land on.
class DesktopSessionReceiver : public QObject {
  Q_OBJECT
 public:
  std::function<void(uint, const QString&)> onAction;
  std::function<void(uint)> onClosed;

 public slots:
  void actionInvoked(uint id, const QString& key) {
    if (onAction) onAction(id, key);
  }
  void notificationClosed(uint id, uint /*reason*/) {
    if (onClosed) onClosed(id);
  }
};

struct DBusDesktopSession::State {
  QDBusConnection session;
  std::optional<QDBusConnection> system;
  DesktopSessionReceiver receiver;  // parent of every pending watcher
  bool listening = false;
  int pending = 0;  // calls whose answers have not come
  // The buttons of notifications still on screen, by notification id.
  std::map<uint, std::function<void()>> actions;
  // The request not to suspend: wanted from inhibitSleep to release; the
  // generation tells an answer that comes after a release (or after a new
  // request) from the current one.
  bool wanted = false;
  unsigned generation = 0;
  // Whether the launcher entry shows progress now, so that the end clears it.
  bool progressShown = false;
  QDBusUnixFileDescriptor logindLock;
  std::optional<uint> screenSaverCookie;

  State(QDBusConnection s, std::optional<QDBusConnection> sys) : session(std::move(s)), system(std::move(sys)) {}

  template <typename Done>
  void whenAnswered(const QDBusPendingCall& call, Done done) {
    auto* watcher = new QDBusPendingCallWatcher(call, &receiver);
    ++pending;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &receiver, [this, done](QDBusPendingCallWatcher* w) {
      --pending;
      done(*w);
      w->deleteLater();
    });
  }

  void listen() {
    if (listening) return;
    listening = true;
    receiver.onAction = [this](uint id, const QString& key) {
      auto it = actions.find(id);
      if (it == actions.end() || key != kActionKey) return;
      auto action = it->second;  // the action may send a notification of its own
      if (action) action();
    };
    receiver.onClosed = [this](uint id) { actions.erase(id); };
    session.connect(kNotifyService, kNotifyPath, kNotifyService, "ActionInvoked", &receiver,
                    SLOT(actionInvoked(uint, QString)));
    session.connect(kNotifyService, kNotifyPath, kNotifyService, "NotificationClosed", &receiver,
                    SLOT(notificationClosed(uint, uint)));
  }

  void inhibitThroughLogind(const QString& reason) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, "Inhibit");
    call << QString("sleep") << QString("Norvale") << reason << QString("block");
    unsigned asked = generation;
    whenAnswered(system->asyncCall(call), [this, asked, reason](QDBusPendingCallWatcher& w) {
      QDBusPendingReply<QDBusUnixFileDescriptor> reply = w;
      if (asked != generation || !wanted) return;  // released meanwhile: the answer's descriptor closes here
      if (reply.isValid() && reply.value().isValid()) {
        logindLock = reply.value();
        return;
      }
      inhibitThroughScreenSaver(reason);
    });
  }

  void inhibitThroughScreenSaver(const QString& reason) {
    if (!session.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "Inhibit");
    call << QString("Norvale") << reason;
    unsigned asked = generation;
    whenAnswered(session.asyncCall(call), [this, asked](QDBusPendingCallWatcher& w) {
      QDBusPendingReply<uint> reply = w;
      if (!reply.isValid()) return;  // no screen saver service either: the session may suspend
      if (asked != generation || !wanted) {
        unInhibitScreenSaver(reply.value());
        return;
      }
      screenSaverCookie = reply.value();
    });
  }

  // Signals need no answer: nothing waits, and no listener is no failure.
  void sendLauncherUpdate(const QVariantMap& properties) {
    if (!session.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(LauncherPath(), kLauncherInterface, "Update");
    signal << LauncherAppUri() << properties;
    session.send(signal);
  }

  void unInhibitScreenSaver(uint cookie) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "UnInhibit");
    call << cookie;
    session.asyncCall(call);
  }
};

DBusDesktopSession::DBusDesktopSession()
    : DBusDesktopSession(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

DBusDesktopSession::DBusDesktopSession(QDBusConnection session, std::optional<QDBusConnection> system)
    : state_(std::make_shared<State>(std::move(session), std::move(system))) {}

DBusDesktopSession::~DBusDesktopSession() {
  release();
  clearProgress();
}

bool DBusDesktopSession::notify(const std::string& summary, const std::string& body, const std::string& actionLabel,
                                std::function<void()> onAction) {
  State& s = *state_;
  if (!s.session.isConnected()) return false;
  QStringList actions;
  if (!actionLabel.empty()) {
    actions << kActionKey << Text(actionLabel);
    s.listen();
  }
  QVariantMap hints;
  hints.insert("desktop-entry", QString(kDesktopFileId));
  QDBusMessage call = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyService, "Notify");
  call << QString("Norvale") << uint(0) << QString("norvale") << Text(summary) << Text(body) << actions << hints
       << int(-1);
  State* state = state_.get();
  bool wantsAction = !actionLabel.empty() && onAction;
  s.whenAnswered(s.session.asyncCall(call), [state, wantsAction, onAction](QDBusPendingCallWatcher& w) {
    // No service: the work is done all the same, and nobody is told.
    QDBusPendingReply<uint> reply = w;
    if (reply.isValid() && wantsAction) state->actions[reply.value()] = onAction;
  });
  return true;
}

bool DBusDesktopSession::inhibitSleep(const std::string& reason) {
  State& s = *state_;
  if (s.wanted) return true;
  bool systemBus = s.system && s.system->isConnected();
  if (!systemBus && !s.session.isConnected()) return false;
  s.wanted = true;
  ++s.generation;
  if (systemBus)
    s.inhibitThroughLogind(Text(reason));
  else
    s.inhibitThroughScreenSaver(Text(reason));
  return true;
}

void DBusDesktopSession::release() {
  State& s = *state_;
  if (!s.wanted) return;
  s.wanted = false;
  ++s.generation;
  s.logindLock = QDBusUnixFileDescriptor();  // logind sees its pipe close
  if (s.screenSaverCookie) s.unInhibitScreenSaver(*s.screenSaverCookie);
  s.screenSaverCookie.reset();
}

void DBusDesktopSession::showProgress(double fraction, int64_t filesLeft) {
  QVariantMap properties;
  properties.insert("progress", std::clamp(fraction, 0.0, 1.0));
  properties.insert("progress-visible", true);
  properties.insert("count", QVariant::fromValue<qint64>(filesLeft));
  properties.insert("count-visible", filesLeft > 0);
  state_->progressShown = true;
  state_->sendLauncherUpdate(properties);
}

void DBusDesktopSession::clearProgress() {
  if (!state_->progressShown) return;
  state_->progressShown = false;
  QVariantMap properties;
  properties.insert("progress-visible", false);
  properties.insert("count-visible", false);
  state_->sendLauncherUpdate(properties);
}

int DBusDesktopSession::pendingCalls() const { return state_->pending; }

bool DBusDesktopSession::holdingInhibit() const {
  return state_->logindLock.isValid() || state_->screenSaverCookie.has_value();
}

}  // namespace platform

#include "DBusDesktopSession.moc"
