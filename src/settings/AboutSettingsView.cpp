#include "settings/AboutSettingsView.h"

#include "services/AppUpdateController.h"
#include "settings/AboutSettingsModel.h"
#include "settings/AboutSettingsTexts.h"
#include "settings/BrandMark.h"
#include "settings/LinkRow.h"
#include "settings/SettingsStyle.h"
#include "settings/UpdatePanelView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pellora {

namespace texts = aboutSettingsTexts;

namespace {

QWidget *identityHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("appIdentity"));
    auto *mark = new BrandMark(header);
    mark->setFixedSize(44, 44);

    auto *name = new ColoredLabel(texts::productName.toString(), header);
    name->setObjectName(QStringLiteral("appName"));
    name->setFont(settingsFonts::sized(name->font(), 18, QFont::DemiBold));
    // Read again whenever the pane is built.
    auto *version = new ColoredLabel(versionLine(appVersionString(), appBuildNumber()), header);
    version->setObjectName(QStringLiteral("versionLine"));
    version->setFont(settingsFonts::sized(version->font(), 12));
    version->setColor(&AppPalette::secondaryText());
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(name);
    names->addWidget(version);

    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(mark, 0, Qt::AlignVCenter);
    layout->addLayout(names);
    layout->addStretch(1);
    return header;
}

LinkRow *linkRow(QStringView title, QStringView host, const QUrl &address, QWidget *parent)
{
    auto *row = new LinkRow(title.toString(), host.toString(), address.toString(), parent);
    row->setObjectName(title.toString().toLower() + QStringLiteral("Link"));
    return row;
}

} // namespace

AboutSettingsView::AboutSettingsView(AppUpdateController *updateController,
                                     std::function<void()> openPrivacyGuide, QWidget *parent)
    : QWidget(parent)
    , m_updateController(updateController)
{
    setObjectName(QStringLiteral("aboutSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(identityHeader(this));
    layout->addWidget(new PanelDivider(this));
    layout->addWidget(linkRow(texts::websiteTitle, texts::productHost, websiteAddress(), this));
    layout->addWidget(new PanelDivider(this));
    layout->addWidget(linkRow(texts::developerTitle, texts::makerHost, developerAddress(), this));
    if (m_updateController)
        layout->addWidget(new UpdatePanelView(*m_updateController, this));

    // A single "&" would mark a mnemonic.
    auto *guide = new QPushButton(
        texts::privacyGuideButton.toString().replace(u'&', QStringLiteral("&&")), this);
    guide->setAccessibleName(texts::privacyGuideButton.toString());
    guide->setObjectName(QStringLiteral("privacyGuideButton"));
    guide->setAutoDefault(false);
    connect(guide, &QPushButton::clicked, this, [openPrivacyGuide = std::move(openPrivacyGuide)] {
        if (openPrivacyGuide)
            openPrivacyGuide();
    });
    layout->addWidget(guide, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void AboutSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The controller decides by itself whether a check runs now.
    if (m_updateController && !event->spontaneous())
        m_updateController->startBackgroundUpdateCheck();
}

} // namespace pellora
