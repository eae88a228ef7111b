#include "picker/ClipboardPreviewView.h"

#include "picker/EmptyState.h"
#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "picker/PreviewPresentation.h"
#include "picker/SymbolLabel.h"
#include "picker/ThumbnailCache.h"
#include "platform/image/ImageDecoding.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellora {

namespace {

// The area a picture may take in the pane, in logical pixels.
constexpr QSize imageArea(320, 280);

QLabel *captionLabel(const QString &text, QWidget *parent, bool selectable = false)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(pickerFonts::caption(parent->font()));
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The text with a zero-width space after each path separator, so a wrapping label can break a
// long path there instead of growing wider than the pane. Only for text that is not selected
// and copied: the spaces would go with it.
QString breakableAtSeparators(QString text)
{
    return text.replace(u'/', u"/\u200B"_qs);
}

// A titled group that starts collapsed; its arrow button shows and hides the content.
QWidget *disclosureGroup(const QString &title, const QString &objectName, QWidget *content,
                         QWidget *parent)
{
    auto *group = new QWidget(parent);
    group->setObjectName(objectName);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *toggle = new QToolButton(group);
    toggle->setObjectName(objectName + u".toggle"_qs);
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setFont(pickerFonts::caption(parent->font()));
    layout->addWidget(toggle);
    content->setParent(group);
    content->setVisible(false);
    layout->addWidget(content);
    QObject::connect(toggle, &QToolButton::toggled, group, [toggle, content](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return group;
}

QPushButton *linkButton(const QString &title, const QString &objectName, QWidget *parent)
{
    auto *button = new PickerButton(title, PickerButton::Look::link, parent);
    button->setObjectName(objectName);
    button->setFont(pickerFonts::caption(parent->font()));
    return button;
}

// An image file read within the pixel bound and scaled down while it is read where the format
// allows; none when it is no picture or too large.
QImage boundedFileImage(const QString &path, QSize area)
{
    QImageReader reader(path);
    if (!commonImageFormats().contains(reader.format()))
        return {};
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || std::int64_t(size.width()) * size.height() > maximumDecodedPixelCount)
        return {};
    if (size.width() > area.width() || size.height() > area.height())
        reader.setScaledSize(size.scaled(area, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.width() > area.width() || image.height() > area.height())
        image = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

ClipboardPreviewView::ClipboardPreviewView(ViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_fileDecoder(std::make_unique<QThreadPool>())
{
    setObjectName(QStringLiteral("pellora.preview"));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    m_images = std::make_unique<ThumbnailCache>(imageArea * ratio, 4, nullptr,
                                                ThumbnailCache::Scaling::fit);
    m_fileDecoder->setMaxThreadCount(1);
    connect(m_images.get(), &ThumbnailCache::thumbnailReady, this,
            &ClipboardPreviewView::imageDidDecode);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_viewModel, &ViewModel::imageAnalysisInProgressChanged, this,
            &ClipboardPreviewView::refreshRecognitionLine);
    connect(&m_viewModel, &ViewModel::imageAnalysisErrorsChanged, this,
            &ClipboardPreviewView::refreshRecognitionLine);
}

ClipboardPreviewView::~ClipboardPreviewView()
{
    m_fileDecoder->clear();
    m_fileDecoder->waitForDone();
}

void ClipboardPreviewView::setItem(const ClipboardItem &item)
{
    m_item = item;
    m_plainText = item.plainText();
    m_imageFailed = false;
    ++m_generation;
    rebuild();
}

void ClipboardPreviewView::waitForImages()
{
    m_images->waitForPending();
    m_fileDecoder->waitForDone();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void ClipboardPreviewView::rebuild()
{
    delete m_body;
    m_body = nullptr;
    m_image = nullptr;
    m_fileImage = nullptr;
    m_recognitionLine = nullptr;
    if (!m_item)
        return;
    const ClipboardItem &item = *m_item;
    m_body = new QWidget(this);
    setAccessibleName(pickerTexts::previewOf.toString().arg(item.title()));
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());
    layout->addWidget(makeDivider(m_body));
    layout->addWidget(makeContent(), 1);
    if (item.items().size() >= 2)
        layout->addWidget(makeTransactionItems());
    m_recognitionLine = new QWidget(m_body);
    m_recognitionLine->setLayout(new QHBoxLayout);
    m_recognitionLine->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_recognitionLine);
    refreshRecognitionLine();
    if (item.recognizedText())
        layout->addWidget(makeRecognizedText());
    if (QWidget *smart = makeSmartContent())
        layout->addWidget(smart);
    if (const std::optional<QUrl> url = previewDestination(item, m_plainText))
        layout->addWidget(makeLabelledRow(pickerTexts::destination.toString(),
                                          url->toString(QUrl::FullyEncoded), 2));
    if (item.note())
        layout->addWidget(makeLabelledRow(pickerTexts::note.toString(), *item.note(), 0));
    m_layout->addWidget(m_body);
}

QWidget *ClipboardPreviewView::makeHeader()
{
    auto *header = new QWidget(m_body);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new QLabel(header);
    title->setObjectName(QStringLiteral("pellora.preview.title"));
    title->setTextFormat(Qt::PlainText);
    title->setText(m_item->title());
    title->setWordWrap(true);
    title->setFont(pickerFonts::sized(font(), 13, QFont::DemiBold));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(title);
    auto *metadata = captionLabel(previewMetadataLine(*m_item), header);
    metadata->setObjectName(QStringLiteral("pellora.preview.metadata"));
    setTextColor(metadata, AppPalette::secondaryText().in(colorSchemeOf(this)));
    texts->addWidget(metadata);
    row->addLayout(texts, 1);
    auto *eye = new SymbolLabel(QSize(18, 18), 16, header);
    eye->setSymbol(u"eye.fill"_qs, SymbolLabel::named(AppPalette::accent()));
    row->addWidget(eye, 0, Qt::AlignVCenter);
    return header;
}

QWidget *ClipboardPreviewView::makeContent()
{
    const ClipboardItem &item = *m_item;
    const std::optional<QList<QUrl>> missing = item.missingFileURLs();
    switch (previewContentKind(item, missing, m_plainText, !m_imageFailed)) {
    case PreviewContentKind::missingFile: {
        auto *state = new EmptyState(m_body);
        state->setObjectName(QStringLiteral("pellora.preview.missingFile"));
        state->setTexts({u"exclamationmark.triangle.fill"_qs,
                         pickerTexts::referencedFileMissing.toString(),
                         breakableAtSeparators(missingFileDescription(*missing))});
        state->showWholeExplanation();
        return state;
    }
    case PreviewContentKind::image:
        return makeImageContent();
    case PreviewContentKind::file:
        return makeFileContent(item.fileURLs().first());
    case PreviewContentKind::richText:
        return makeTextContent(richTextPreview(*item.rtfData()),
                               pickerTexts::richTextPreviewOf.toString().arg(item.title()));
    case PreviewContentKind::plainText:
        return makeTextContent(*m_plainText, QString());
    case PreviewContentKind::none:
        break;
    }
    auto *state = new EmptyState(m_body);
    state->setObjectName(QStringLiteral("pellora.preview.noSafePreview"));
    state->setTexts({u"eye.slash"_qs, pickerTexts::noSafePreview.toString(),
                     pickerTexts::noSafePreviewDescription.toString()});
    // The pane is narrower than the list whose short notes the state is made for: its
    // explanation takes the pane's width and the lines it needs there.
    state->showWholeExplanation();
    return state;
}

QWidget *ClipboardPreviewView::makeImageContent()
{
    m_image = new QLabel(m_body);
    m_image->setObjectName(QStringLiteral("pellora.preview.image"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(1, 1);
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_image->setAccessibleName(pickerTexts::imagePreviewOf.toString().arg(m_item->title()));
    m_image->setAccessibleDescription(m_item->recognizedText()
                                          ? pickerTexts::recognizedTextBelow.toString()
                                          : pickerTexts::noTextDescription.toString());
    imageDidDecode(m_item->id());
    return m_image;
}

void ClipboardPreviewView::imageDidDecode(const QUuid &itemID)
{
    if (!m_item || m_item->id() != itemID || !m_image)
        return;
    const ThumbnailCache::Thumbnail picture = m_images->thumbnail(*m_item);
    switch (picture.state) {
    case ThumbnailCache::State::pending:
        return;
    case ThumbnailCache::State::ready: {
        QPixmap pixmap = QPixmap::fromImage(picture.image);
        pixmap.setDevicePixelRatio(qApp ? qApp->devicePixelRatio() : 1.0);
        m_image->setPixmap(pixmap);
        return;
    }
    case ThumbnailCache::State::none:
        // Nothing decodes: the next rule shows what else the item holds.
        m_imageFailed = true;
        rebuild();
        return;
    }
}

QWidget *ClipboardPreviewView::makeFileContent(const QUrl &file)
{
    const QFileInfo info(file.toLocalFile());
    auto *box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("pellora.preview.file"));
    box->setAccessibleName(pickerTexts::filePreviewOf.toString().arg(m_item->title()));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_fileImage = new QLabel(box);
    m_fileImage->setObjectName(QStringLiteral("pellora.preview.fileImage"));
    m_fileImage->setAlignment(Qt::AlignCenter);
    m_fileImage->setPixmap(QFileIconProvider().icon(info).pixmap(64, 64));
    layout->addWidget(m_fileImage, 0, Qt::AlignHCenter);
    auto *name = new QLabel(box);
    name->setObjectName(QStringLiteral("pellora.preview.fileName"));
    name->setTextFormat(Qt::PlainText);
    name->setText(info.fileName());
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setFont(pickerFonts::sized(font(), 13, QFont::DemiBold));
    layout->addWidget(name);
    const QString details = info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
    auto *size = captionLabel(details, box);
    size->setObjectName(QStringLiteral("pellora.preview.fileSize"));
    size->setAlignment(Qt::AlignCenter);
    setTextColor(size, AppPalette::secondaryText().in(colorSchemeOf(this)));
    layout->addWidget(size);
    layout->addStretch(1);

    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    if (info.isFile() && mime.startsWith(u"image/"_qs)) {
        // Decoded on a worker so a huge picture never holds up the picker; a late answer for
        // another item is dropped.
        const QString path = info.absoluteFilePath();
        const quint64 generation = m_generation;
        QPointer<ClipboardPreviewView> self(this);
        m_fileDecoder->start([self, path, generation] {
            const QImage image = boundedFileImage(path, QSize(240, 180));
            QMetaObject::invokeMethod(qApp, [self, generation, image] {
                if (!self || self->m_generation != generation || !self->m_fileImage ||
                    image.isNull())
                    return;
                self->m_fileImage->setPixmap(QPixmap::fromImage(image));
            });
        });
    }
    return box;
}

QWidget *ClipboardPreviewView::makeTextContent(const QString &text, const QString &accessibleName)
{
    const PreviewText shown = previewText(text);
    auto *box = new QWidget(m_body);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *view = new QPlainTextEdit(box);
    view->setObjectName(QStringLiteral("pellora.preview.text"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->viewport()->setAutoFillBackground(false);
    view->setPlainText(shown.text);
    if (!accessibleName.isEmpty())
        view->setAccessibleName(accessibleName);
    layout->addWidget(view, 1);
    if (shown.truncatedFrom) {
        auto *note = captionLabel(pickerTexts::previewTruncated.toString()
                                      .arg(QLocale().toString(shown.text.size()))
                                      .arg(QLocale().toString(*shown.truncatedFrom)),
                                  box);
        note->setObjectName(QStringLiteral("pellora.preview.truncated"));
        setTextColor(note, AppPalette::secondaryText().in(colorSchemeOf(this)));
        layout->addWidget(note);
    }
    return box;
}

QWidget *ClipboardPreviewView::makeTransactionItems()
{
    auto *box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("pellora.preview.transaction"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *heading =
        captionLabel((m_item->kind() == ClipboardItem::Kind::file ? pickerTexts::transactionFiles
                                                                  : pickerTexts::transactionItems)
                         .toString(),
                     box);
    heading->setFont(pickerFonts::sized(pickerFonts::caption(font()), 11.5, QFont::DemiBold));
    layout->addWidget(heading);
    const bool unlimited = m_viewModel.accessibilityModeEnabled();
    const QStringList summaries = m_item->payloadSummaries();
    for (int index = 0; index < summaries.size(); ++index) {
        const QString line = u"%1. %2"_qs.arg(index + 1).arg(summaries.at(index));
        auto *label = captionLabel(line, box, true);
        label->setWordWrap(unlimited);
        if (!unlimited)
            label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, 300));
        layout->addWidget(label);
    }
    return box;
}

void ClipboardPreviewView::refreshRecognitionLine()
{
    if (!m_item || !m_recognitionLine)
        return;
    QLayout *layout = m_recognitionLine->layout();
    while (QLayoutItem *entry = layout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const RecognitionLine line = recognitionLine(m_viewModel, m_item->id());
    m_recognitionLine->setVisible(line.state != RecognitionLine::State::none);
    if (line.state == RecognitionLine::State::inProgress) {
        auto *spinner = new QProgressBar(m_recognitionLine);
        spinner->setRange(0, 0);
        spinner->setFixedSize(16, 8);
        spinner->setTextVisible(false);
        layout->addWidget(spinner);
        auto *text = captionLabel(line.text, m_recognitionLine);
        text->setObjectName(QStringLiteral("pellora.preview.recognizing"));
        setTextColor(text, AppPalette::secondaryText().in(colorSchemeOf(this)));
        layout->addWidget(text);
    } else if (line.state == RecognitionLine::State::failed) {
        auto *text = captionLabel(line.text, m_recognitionLine);
        text->setObjectName(QStringLiteral("pellora.preview.recognitionFailed"));
        setTextColor(text, QColor(0xE6, 0x7E, 0x22));
        layout->addWidget(text);
        auto *retry = linkButton(pickerTexts::retry.toString(), u"pellora.preview.retry"_qs,
                                 m_recognitionLine);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_item)
                m_viewModel.retryImageAnalysis(*m_item);
        });
        layout->addWidget(retry);
    }
}

QWidget *ClipboardPreviewView::makeRecognizedText()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 0, 0, 0);
    auto *text = captionLabel(*m_item->recognizedText(), content, true);
    text->setObjectName(QStringLiteral("pellora.preview.recognizedText.text"));
    layout->addWidget(text);
    auto *copy = linkButton(pickerTexts::copyRecognizedText.toString(),
                            u"pellora.preview.copyRecognizedText"_qs, content);
    connect(copy, &QPushButton::clicked, this, [this] {
        if (m_item)
            m_viewModel.copyRecognizedText(*m_item);
    });
    layout->addWidget(copy, 0, Qt::AlignLeft);
    return disclosureGroup(pickerTexts::recognizedText.toString(),
                           u"pellora.preview.recognizedText"_qs, content, m_body);
}

QWidget *ClipboardPreviewView::makeSmartContent()
{
    const QList<SmartContentMatch> matches = previewSmartContent(*m_item, m_plainText);
    if (matches.isEmpty())
        return nullptr;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(2);
    for (const SmartContentMatch &match : matches) {
        auto *row = new QWidget(content);
        row->setObjectName(u"pellora.preview.smart."_qs + match.id());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *symbol = new SymbolLabel(QSize(14, 14), 12, row);
        symbol->setSymbol(smartContentSymbol(match.kind), SymbolLabel::primary());
        line->addWidget(symbol);
        auto *value = captionLabel(QString(), row);
        value->setWordWrap(false);
        value->setText(
            value->fontMetrics().elidedText(match.value.simplified(), Qt::ElideRight, 150));
        line->addWidget(value, 1);
        const SmartContentButtons buttons = smartContentButtons(match);
        if (buttons.copyAlternateTitle) {
            auto *alternate = linkButton(*buttons.copyAlternateTitle,
                                         u"pellora.preview.smart.copyAlternate"_qs, row);
            connect(alternate, &QPushButton::clicked, this,
                    [this, match] { m_viewModel.copySmartValue(match, true); });
            line->addWidget(alternate);
        }
        if (buttons.open) {
            auto *open =
                linkButton(pickerTexts::open.toString(), u"pellora.preview.smart.open"_qs, row);
            connect(open, &QPushButton::clicked, this,
                    [this, match] { m_viewModel.openSmartContentURL(match); });
            line->addWidget(open);
        }
        auto *copy =
            linkButton(pickerTexts::copy.toString(), u"pellora.preview.smart.copy"_qs, row);
        connect(copy, &QPushButton::clicked, this,
                [this, match] { m_viewModel.copySmartValue(match, false); });
        line->addWidget(copy);
        layout->addWidget(row);
    }
    return disclosureGroup(pickerTexts::smartContent.toString(), u"pellora.preview.smartContent"_qs,
                           content, m_body);
}

QWidget *ClipboardPreviewView::makeLabelledRow(const QString &label, const QString &value,
                                               int maximumLines)
{
    auto *row = new QWidget(m_body);
    row->setObjectName(u"pellora.preview."_qs + label.toLower());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = captionLabel(label, row);
    setTextColor(name, AppPalette::secondaryText().in(colorSchemeOf(this)));
    layout->addWidget(name, 0, Qt::AlignTop);
    auto *text = captionLabel(value, row, true);
    text->setObjectName(row->objectName() + u".value"_qs);
    // Long addresses break anywhere so they wrap within the lines they may take.
    text->setWordWrap(true);
    if (maximumLines > 0)
        text->setMaximumHeight(maximumLines * text->fontMetrics().lineSpacing() + 2);
    layout->addWidget(text, 1);
    return row;
}

} // namespace pellora
