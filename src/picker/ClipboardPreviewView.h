#pragma once

#include "model/ClipboardItem.h"

#include <QWidget>
#include <memory>
#include <optional>

class QThreadPool;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pellora {

class ThumbnailCache;
class ViewModel;

// The preview pane beside the list: the selected item's title and metadata, a safe preview of
// its content (never an external viewer: images and image files are decoded on a worker within
// the pixel bound, files show icon, name and size, rich text its RTF text, long text a prefix),
// the items of a transaction, image recognition with Retry, recognized text, smart content with
// its buttons, the web address and the note. It keeps nothing but what it shows; buttons call
// the view model.
class ClipboardPreviewView : public QWidget {
    Q_OBJECT

public:
    ClipboardPreviewView(ViewModel &viewModel, QWidget *parent = nullptr);
    ~ClipboardPreviewView() override;

    // Shows the item (rebuilt from scratch: the disclosure groups start collapsed).
    void setItem(const ClipboardItem &item);
    const std::optional<ClipboardItem> &item() const { return m_item; }

    // Blocks until the pictures being decoded are shown (tests and screenshots).
    void waitForImages();

private:
    void rebuild();
    void refreshRecognitionLine();
    QWidget *makeHeader();
    QWidget *makeContent();
    QWidget *makeImageContent();
    QWidget *makeFileContent(const QUrl &file);
    QWidget *makeTextContent(const QString &text, const QString &accessibleName);
    QWidget *makeTransactionItems();
    QWidget *makeRecognizedText();
    QWidget *makeSmartContent();
    QWidget *makeLabelledRow(const QString &label, const QString &value, int maximumLines);
    void imageDidDecode(const QUuid &itemID);

    ViewModel &m_viewModel;
    std::optional<ClipboardItem> m_item;
    std::unique_ptr<ThumbnailCache> m_images;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QWidget *m_recognitionLine = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_fileImage = nullptr;
    std::unique_ptr<QThreadPool> m_fileDecoder;
    // Counts the items shown, so a late picture of an earlier item is dropped.
    quint64 m_generation = 0;
    // Set once decoding found no picture in the item: the next content rule applies.
    bool m_imageFailed = false;
    // The shown item's plain text, read once per item.
    std::optional<QString> m_plainText;
};

} // namespace pellora
