/*
 * Builds the notes page: a header with "notes", an undo offer and the copy and delete symbol
 * buttons; a framed editor of the current note; and two warning lines, one for a failed save and
 * one for a set-aside file. Typed changes go to NotesService through currentNoteEdited() along
 * with a closure that reads the editor. m_didLoadDraft keeps the text put in by loadCurrentNote()
 * from being announced as an edit. A deletion shows the undo offer, which ends when m_undoTimer
 * fires, when the store can no longer undo, or when the offer is used. Before the page switches
 * notes or goes away, it calls takeEdit() so the store reads the editor while the editor still
 * holds that note.
 */
#include "Brimlark/organizer/NotesView.h"

#include "Brimlark/core/SaveFailure.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "Brimlark/organizer/NotesService.h"
#include "platform/Workspace.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A bare symbol that acts as a button: no bezel, no disc.
class PlainSymbolButton : public QAbstractButton {
public:
    // The accessible name doubles as the tooltip, so a bare glyph still says what it does on hover
    // and to assistive tools.
    PlainSymbolButton(const QString& symbol, const QColor& color, const QString& accessibleName,
                      QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_color(color) {
        setAccessibleName(accessibleName);
        setToolTip(accessibleName);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(18, 18);
    }

protected:
    // The symbol fills the 18×18 square inset by 3.5 on every side, an 11×11 box. While pressed,
    // the colour's alpha is scaled by 0.6, so an opaque colour drops to 0.6.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color = m_color;
        if (isDown())
            color.setAlphaF(color.alphaF() * 0.6f);
        paintSymbol(painter, QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), m_symbol, color);
    }

private:
    QString m_symbol;
    QColor m_color;
};

// A word that acts as a button, drawn as a link in the accent colour.
class PlainTextButton : public QAbstractButton {
public:
    // Qt::TabFocus lets the word take the focus only from the keyboard; a click leaves the focus
    // where it was, in the editor for instance.
    PlainTextButton(const QString& text, const QString& accessibleName, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setAccessibleName(accessibleName);
        setCursor(Qt::PointingHandCursor);
        setFont(BrimlarkTheme::monoSemibold11());
        setFocusPolicy(Qt::TabFocus);
    }
    // The width is the text's advance plus 4. The height is never below 18, the size of the symbol
    // buttons beside it, even with a smaller font.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 4, std::max(18, metrics.height()));
    }

protected:
    // The rounded focus ring is drawn only while focused, which with tab focus means only after
    // keyboard navigation. A press dims it along with the text.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color = BrimlarkTheme::accent();
        if (isDown())
            color.setAlphaF(color.alphaF() * 0.6f);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            painter.setPen(QPen(color, 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
};

// The editor's rounded backdrop and border; orange with a sheen while the editor has the focus.
class EditorFrame : public QWidget {
public:
    explicit EditorFrame(QWidget* parent) : QWidget(parent) {}
    void setFocused(bool focused) {
        m_focused = focused;
        update();
    }
    bool isFocused() const { return m_focused; }

protected:
    // The half-pixel inset puts the 1-pixel stroke on whole pixels. When focused, the border is
    // the warning colour at alpha 0.6. The sheen is then stroked over it with additive
    // composition, in ObjectBoundingMode, so the gradient spans the path's bounds at any frame
    // size.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 20, 20);
        painter.fillPath(shape, BrimlarkTheme::surface());
        QColor border = m_focused ? BrimlarkTheme::warning() : BrimlarkTheme::strokeStrong();
        if (m_focused)
            border.setAlphaF(0.6f);
        painter.strokePath(shape, QPen(border, 1));
        if (m_focused) {
            QLinearGradient sheen = BrimlarkTheme::softSheen();
            sheen.setCoordinateMode(QGradient::ObjectBoundingMode);
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.strokePath(shape, QPen(QBrush(sheen), 1));
        }
    }

private:
    bool m_focused = false;
};

// Tells the frame when the editor gains or loses the focus.
class FocusFollower : public QObject {
public:
    FocusFollower(EditorFrame* frame, QObject* parent) : QObject(parent), m_frame(frame) {}

protected:
    // The base filter's result is returned, so the focus events still reach the editor after the
    // frame has been told.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            m_frame->setFocused(true);
        else if (event->type() == QEvent::FocusOut)
            m_frame->setFocused(false);
        return QObject::eventFilter(watched, event);
    }

private:
    EditorFrame* m_frame;
};

} // namespace

// The undo timer comes from the given clock, or the system clock when it is null, and is parented
// to the page.
NotesView::NotesView(NotesService& service, Workspace* workspace, QWidget* parent, Clock* clock)
    : QWidget(parent), m_service(service), m_serviceAlive(&service), m_workspace(workspace),
      m_undoTimer((clock ? clock : Clock::system())->createTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->addWidget(plainLabel(QStringLiteral("notes"), BrimlarkTheme::monoSemibold11(),
                                 BrimlarkTheme::textSecondary(), this));
    header->addStretch(1);
    m_undoOffer = new QWidget(this);
    auto* offer = new QHBoxLayout(m_undoOffer);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->setSpacing(4);
    offer->addWidget(plainLabel(QStringLiteral("note deleted \u00b7"), BrimlarkTheme::monoSemibold11(),
                                BrimlarkTheme::textSecondary(), m_undoOffer));
    // The label and the button share m_undoOffer, so showing or hiding that one widget moves the
    // whole "note deleted · undo" offer.
    m_undoDelete = new PlainTextButton(QStringLiteral("undo"), QStringLiteral("undo delete"), m_undoOffer);
    offer->addWidget(m_undoDelete);
    connect(m_undoDelete, &QAbstractButton::clicked, this, &NotesView::undoDelete);
    header->addWidget(m_undoOffer);
    header->addSpacing(6);
    m_copy = new PlainSymbolButton(QStringLiteral("document.on.document"), BrimlarkTheme::accent(),
                                   QStringLiteral("Copy note"), this);
    m_delete = new PlainSymbolButton(QStringLiteral("trash"), BrimlarkTheme::textTertiary(),
                                     QStringLiteral("Delete current note"), this);
    connect(m_copy, &QAbstractButton::clicked, this, &NotesView::copyNote);
    connect(m_delete, &QAbstractButton::clicked, this, &NotesView::deleteCurrentNote);
    header->addWidget(m_copy);
    header->addWidget(m_delete);
    layout->addLayout(header);

    auto* frame = new EditorFrame(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new NoteEditor(frame);
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setAccessibleName(QStringLiteral("note"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(BrimlarkTheme::monoRegular13());
    m_editor->setPlaceholderText(QStringLiteral("capture a thought\u2026"));
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text scrolls with the wheel and the keys; a bar would break the rounded frame.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, BrimlarkTheme::textPrimary());
    palette.setColor(QPalette::PlaceholderText, BrimlarkTheme::textTertiary());
    m_editor->setPalette(palette);
    // The follower is parented to the editor, so it is deleted with the editor and never outlives
    // the frame it repaints.
    m_editor->installEventFilter(new FocusFollower(frame, m_editor));
    frameLayout->addWidget(m_editor);
    layout->addWidget(frame, 1);

    m_saveLine = plainLabel(QString(), BrimlarkTheme::monoMedium11(), BrimlarkTheme::warning(), this);
    m_saveLine->setObjectName(QStringLiteral("saveLine"));
    m_saveLine->setWordWrap(true);
    layout->addWidget(m_saveLine);
    // Connected first, then called with the current value, so the line is right from the start.
    // Asking saveError() makes the store read its file here if it has not yet done so.
    connect(&m_service, &NotesService::saveErrorChanged, this, &NotesView::showSaveError);
    showSaveError(m_service.saveError());
    m_setAsideLine = plainLabel(QString(), BrimlarkTheme::monoMedium11(), BrimlarkTheme::warning(), this);
    m_setAsideLine->setObjectName(QStringLiteral("setAsideLine"));
    m_setAsideLine->setWordWrap(true);
    m_setAsideLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_setAsideLine);
    connect(&m_service, &NotesService::setAsidePathChanged, this, &NotesView::showSetAside);
    showSetAside(m_service.setAsidePath());

    // The note's text is built from the whole document: per key it would cost as much as the note
    // is long, so the store takes it when it saves or is read.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // m_didLoadDraft is false while loadCurrentNote() sets the text. The closure captures the
        // editor rather than the page, and the store may call it later, once per burst of edits.
        if (!m_didLoadDraft)
            return;
        m_service.currentNoteEdited(m_editor, [editor = m_editor] { return editor->body(); });
        updateButtons();
    });
    connect(&m_service, &NotesService::notesChanged, this, &NotesView::updateButtons);
    connect(&m_service, &NotesService::currentIDChanged, this, [this] {
        // Dropped before loading, so the textChanged fired by setBody() is not sent to the store
        // as an edit of the newly current note.
        m_didLoadDraft = false;
        loadCurrentNote();
        // Only on the next turn, so that loading the other note is not sent back as an edit.
        QPointer<NotesView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_didLoadDraft = true;
        });
    });

    // When the undo timer fires, the offer is hidden.
    connect(m_undoTimer, &ClockTimer::timeout, this, [this] { showUndoOffer(false); });
    // When the store reports that nothing can be undone any more, the offer goes at once, whatever
    // time is left.
    connect(&m_service, &NotesService::canUndoDeleteChanged, this, [this](bool canUndo) {
        if (!canUndo)
            showUndoOffer(false);
    });
    // Ctrl+Z with nothing left in the editor's own undo history ends up here, as the header's
    // button does.
    connect(m_editor, &NoteEditor::nothingToUndo, this, &NotesView::undoDelete);
    showUndoOffer(false);

    // The first load runs with m_didLoadDraft still false from its initialiser. Here it is turned
    // on right away, not on the next turn as after a change of note.
    loadCurrentNote();
    m_didLoadDraft = true;
    updateButtons();
}

NotesView::~NotesView() {
    // Before the editor, a child, goes.
    if (m_serviceAlive)
        m_service.takeEdit(m_editor);
}

// Only hiding stops the timer; showing leaves its start to deleteCurrentNote().
void NotesView::showUndoOffer(bool shown) {
    m_undoOffer->setVisible(shown);
    if (!shown)
        m_undoTimer->stop();
}

// isHidden() is used rather than isVisible(), so the answer does not depend on whether the page
// itself is on screen.
bool NotesView::isOfferingUndo() const {
    return !m_undoOffer->isHidden();
}

// The offer goes first. The store's answer is ignored: with nothing to put back, undoDelete()
// changes nothing.
void NotesView::undoDelete() {
    showUndoOffer(false);
    m_service.undoDelete();
}

// The line is hidden whenever the error is empty, that is, after a save succeeds.
void NotesView::showSaveError(const QString& error) {
    m_saveLine->setText(SaveFailure::line(QStringLiteral("notes"), error));
    m_saveLine->setVisible(!error.isEmpty());
}

// The line is selectable by mouse, so the path it shows can be copied.
void NotesView::showSetAside(const QString& path) {
    m_setAsideLine->setText(
        path.isEmpty()
            ? QString()
            : QStringLiteral("the notes file could not be read, so the notes start anew; it is kept as %1")
                  .arg(path));
    m_setAsideLine->setVisible(!path.isEmpty());
}

QString NotesView::setAsideLine() const {
    return m_setAsideLine->text();
}

QString NotesView::saveLine() const {
    return m_saveLine->text();
}

QString NotesView::draft() const {
    return m_editor->body();
}

void NotesView::loadCurrentNote() {
    // What was typed belongs to the note shown until now.
    m_service.takeEdit(m_editor);
    m_editor->setBody(m_service.currentNote().body);
    updateButtons();
}

void NotesView::updateButtons() {
    // The editor holds the current note; asking the store would build its text at every key.
    const bool hasText = m_editor->hasText();
    m_copy->setVisible(hasText);
    m_delete->setVisible(hasText);
}

void NotesView::copyNote() {
    // With no workspace, copying does nothing. The text is asked of the store, not of the editor.
    if (m_workspace)
        m_workspace->setClipboardText(m_service.currentNote().body);
}

// The store removes every note with this id. The offer is shown, and the timer started for
// undoOffer (6000 ms), only when the store kept a deletion to put back.
void NotesView::deleteCurrentNote() {
    m_service.deleteNote(m_service.currentNote().id);
    if (m_service.canUndoDelete()) {
        showUndoOffer(true);
        m_undoTimer->start(undoOffer);
    }
}
