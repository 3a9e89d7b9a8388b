#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <functional>

// System-wide key combinations: a registered combination reaches the program whatever window has
// the keyboard. Combinations come in their stored form (a macOS virtual key code and modifier
// bits, see KeyCodes.h); the body maps them to the desktop's keys. Everything runs on the main
// thread, the signals included.
//
// Two kinds of body sit behind it. One grabs keys itself and knows at once whether a grab held
// (X11). The other asks the desktop, which shows the user what the program wants and decides
// which combination each shortcut really gets (the desktop portal): there registerHotKey()
// answers noError while the desktop has not answered, a later refusal comes as refused(), and
// assignedTrigger() tells what the desktop chose.
class HotKeys : public QObject {
    Q_OBJECT
public:
    // The statuses register() and probe() answer.
    static constexpr int noError = 0;
    // No desktop connection, or a key or modifier the desktop cannot express (the function bit).
    static constexpr int unavailable = -1;
    // Another program already holds the combination.
    static constexpr int heldByAnotherProgram = -10;
    // The desktop did not take the shortcut: the user declined it in the desktop's dialog, or the
    // desktop does not know the program.
    static constexpr int refusedByDesktop = -11;
    // The desktop keeps the combination for itself (a window manager's binding): a grab may seem
    // to hold, but presses never arrive.
    static constexpr int keptByDesktop = -12;

    // How a desktop that lists the program's shortcuts to its user names one: a stable key (the
    // same at every start) and the label the user reads.
    struct Description {
        QString key;
        QString label;
    };
    using Describer = std::function<Description(quint32 id)>;
    // A combination in its stored form: key code, modifier bits.
    using Combination = QPair<int, qint64>;

    using QObject::QObject;
    ~HotKeys() override = default;

    // Grabs the combination under `id` (chosen by the caller, unique among its registrations):
    // noError, or a negative status and nothing is grabbed.
    virtual int registerHotKey(quint32 id, int carbonKeyCode, qint64 carbonModifiers) = 0;
    // Lets the combination registered under `id` go; an unknown id does nothing.
    virtual void unregisterHotKey(quint32 id) = 0;
    // Whether the combination could be grabbed now: grabs and lets it go at once.
    virtual int probe(int carbonKeyCode, qint64 carbonModifiers) = 0;

    // Whether the desktop, not the program, decides each shortcut's combination.
    virtual bool desktopAssigns() const { return false; }
    // What the desktop assigned to `id`, in the form "Super+Alt+N" where it can be read, else the
    // desktop's own words; empty while it has said nothing, and always for a body that grabs
    // the combination it was given.
    virtual QString assignedTrigger(quint32 id) const {
        Q_UNUSED(id);
        return {};
    }
    // Why no shortcut can work in this session (one sentence for the user), empty when nothing
    // stands in the way.
    virtual QString problem() const { return {}; }

    // Where a body that shows the desktop its shortcuts asks for their keys and labels. Set by the
    // registry; an id it cannot describe gets its number as key and label.
    void setDescriber(Describer describer) { m_describer = std::move(describer); }
    // The combinations the desktop keeps for itself (see keptByDesktop); set by whoever builds
    // the body, which does not look at them.
    void setReservedCombinations(QList<Combination> combinations) { m_reserved = std::move(combinations); }
    const QList<Combination>& reservedCombinations() const { return m_reserved; }

signals:
    // The combination registered under `id` went down; a key the user holds is reported once.
    void pressed(quint32 id);
    // It came up again.
    void released(quint32 id);
    // A registration that answered noError was refused later, with a negative status; the id is
    // no longer registered.
    void refused(quint32 id, int status);
    // assignedTrigger() or problem() changed.
    void assignmentsChanged();

protected:
    Description describe(quint32 id) const {
        if (m_describer) {
            Description description = m_describer(id);
            if (!description.key.isEmpty())
                return description;
        }
        const QString number = QString::number(id);
        return {number, number};
    }

private:
    Describer m_describer;
    QList<Combination> m_reserved;
};
