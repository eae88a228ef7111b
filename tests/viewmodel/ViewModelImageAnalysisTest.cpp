// Image analysis tasks: when one starts, what a result, an error or a cancellation leaves
// behind, retrying, the tasks ending with the view model, and what was read being searchable.
#include "viewmodel/ViewModelFixture.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

Event ocr(std::initializer_list<std::pair<const char *, QVariant>> parameters)
{
    QVariantMap map;
    for (const auto &[key, value] : parameters)
        map.insert(QString::fromUtf8(key), value);
    return {u"ocr_analysis"_qs, map};
}

Event started(const char *mode = "fast")
{
    return ocr({{"action", u"started"_qs},
                {"mode", QString::fromUtf8(mode)},
                {"representation_count", u"1"_qs}});
}

class ViewModelImageAnalysisTest : public ViewModelTest {
protected:
    // One image item ("shot") and one text item ("note"), OCR on as stored.
    ViewModel &makeWithImage(bool ocrEnabled = true)
    {
        defaults.setBool(u"features.ocrEnabled"_qs, ocrEnabled);
        storeItems({textItem(u"note"_qs, clock.now().adding(-2)),
                    imageItem(u"shot"_qs, clock.now().adding(-1))});
        ViewModel &model = makeViewModel();
        takeEvents();
        return model;
    }
    ClipboardItem shot() const { return viewModel->clips().first(); }
};

TEST_F(ViewModelImageAnalysisTest, NoAnalysisStartsAtLaunchWithTheObserversOff)
{
    makeWithImage();
    EXPECT_TRUE(analyzer->requests.empty());
}

TEST_F(ViewModelImageAnalysisTest, StartsOnlyForUnanalysedImagesWithoutARunningTask)
{
    ViewModel &model = makeWithImage(false);
    model.startImageAnalysis(shot()); // text recognition off
    model.startImageAnalysis(model.clips().last()); // no image
    EXPECT_TRUE(analyzer->requests.empty());

    model.setIsOCREnabled(true); // starts the pending one: the image
    ASSERT_EQ(analyzer->requests.size(), 1u);
    EXPECT_EQ(analyzer->requests[0].images, shot().imageRepresentations());
    EXPECT_TRUE(analyzer->requests[0].recognizesText);
    EXPECT_EQ(analyzer->requests[0].mode, OCRRecognitionMode::fast);
    EXPECT_EQ(model.imageAnalysisInProgress(), QSet<QUuid>{shot().id()});
    EXPECT_EQ(model.imageAnalysisTaskIDs(), QList<QUuid>{shot().id()});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{
                                {u"setting_changed"_qs,
                                 {{u"setting"_qs, u"ocr_enabled"_qs}, {u"enabled"_qs, 1}}},
                                started()}));

    model.startImageAnalysis(shot()); // already running
    model.startPendingImageAnalysis();
    EXPECT_EQ(analyzer->requests.size(), 1u);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelImageAnalysisTest, AResultIsStoredAndTheTaskEnds)
{
    ViewModel &model = makeWithImage();
    model.setOcrRecognitionMode(OCRRecognitionMode::accurate);
    takeEvents();
    model.startPendingImageAnalysis();
    EXPECT_EQ(analyzer->requests.at(0).mode, OCRRecognitionMode::accurate);
    // A change of the mode does not reach the running analysis.
    model.setOcrRecognitionMode(OCRRecognitionMode::fast);
    takeEvents();
    // A search typed meanwhile shows the item as soon as its text is stored.
    model.setSearchQuery(u"invoice"_qs);
    EXPECT_TRUE(model.visibleClips().isEmpty());
    takeEvents();

    analyzer->succeed(0, {u"Invoice 42"_qs, {u"https://example.org"_qs}});
    EXPECT_FALSE(model.imageAnalysisInProgress().isEmpty()) << "applied on the main loop only";
    deliverPostedEvents();

    EXPECT_TRUE(model.imageAnalysisInProgress().isEmpty());
    EXPECT_TRUE(model.imageAnalysisTaskIDs().isEmpty());
    EXPECT_TRUE(model.imageAnalysisErrors().isEmpty());
    EXPECT_EQ(shot().recognizedText(), u"Invoice 42");
    EXPECT_EQ(shot().recognizedQRPayloads(), QStringList{u"https://example.org"_qs});
    EXPECT_TRUE(shot().imageAnalysisCompleted());
    EXPECT_TRUE(store->listClips().first().imageAnalysisCompleted());
    EXPECT_EQ(titles(model.visibleClips()), QStringList{u"shot"_qs});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ocr({{"action", u"completed"_qs},
                                                     {"result", u"success"_qs},
                                                     {"recognized_text", 1},
                                                     {"qr_count", u"1"_qs}})}));
    // Searchable at once, and never analysed again.
    model.setSearchQuery(u"invoice"_qs);
    EXPECT_EQ(titles(model.visibleClips()), QStringList{u"shot"_qs});
    model.startImageAnalysis(shot());
    EXPECT_EQ(analyzer->requests.size(), 1u);
}

TEST_F(ViewModelImageAnalysisTest, AnEmptyTextCountsAsNoText)
{
    ViewModel &model = makeWithImage();
    model.startPendingImageAnalysis();
    takeEvents();
    analyzer->succeed(0, {u""_qs, {}});
    deliverPostedEvents();
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ocr({{"action", u"completed"_qs},
                                                     {"result", u"success"_qs},
                                                     {"recognized_text", 0},
                                                     {"qr_count", u"0"_qs}})}));
}

TEST_F(ViewModelImageAnalysisTest, EndingsOtherThanAResult)
{
    struct Case {
        const char *name;
        std::function<void(ControlledImageAnalyzer &)> end;
        std::optional<QString> error;
        std::vector<Event> events;
    };
    const Event failed = ocr({{"action", u"completed"_qs}, {"result", u"failed"_qs}});
    const Case cases[] = {
        {"analyzer error",
         [](ControlledImageAnalyzer &a) {
             a.fail(0, FileSystemError(FileOperation::read, u"/x"_qs, EIO));
         },
         FileSystemError(FileOperation::read, u"/x"_qs, EIO).errorDescription(),
         {failed}},
        {"cancelled by the analyzer",
         [](ControlledImageAnalyzer &a) { a.fail(0, ImageAnalysisCancelledError()); },
         std::nullopt,
         {}},
        {"future cancelled without an error",
         [](ControlledImageAnalyzer &a) {
             a.requests.at(0).promise->future().cancel();
             a.requests.at(0).promise->finish();
         },
         std::nullopt,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewModel &model = makeWithImage();
        model.startPendingImageAnalysis();
        takeEvents();
        c.end(*analyzer);
        deliverPostedEvents();
        EXPECT_EQ(model.imageAnalysisErrors().value(shot().id()), c.error.value_or(QString()));
        EXPECT_EQ(model.imageAnalysisErrors().contains(shot().id()), c.error.has_value());
        EXPECT_TRUE(model.imageAnalysisInProgress().isEmpty());
        EXPECT_TRUE(model.imageAnalysisTaskIDs().isEmpty());
        EXPECT_FALSE(shot().imageAnalysisCompleted());
        EXPECT_EQ(takeEvents(), c.events);
        viewModel.reset();
        openStore().clearClips(HistoryClearRange::everything, clock.now());
    }
}

TEST_F(ViewModelImageAnalysisTest, RetryClearsTheErrorAndStartsAgain)
{
    const auto failAndDeliver = [this](std::size_t request) {
        analyzer->fail(request, FileSystemError(FileOperation::read, u"/x"_qs, EIO));
        deliverPostedEvents();
        takeEvents();
    };
    ViewModel &model = makeWithImage();
    model.startPendingImageAnalysis();
    failAndDeliver(0);
    ASSERT_TRUE(model.imageAnalysisErrors().contains(shot().id()));

    model.retryImageAnalysis(shot());
    EXPECT_TRUE(model.imageAnalysisErrors().isEmpty());
    EXPECT_EQ(model.imageAnalysisInProgress(), QSet<QUuid>{shot().id()});
    EXPECT_EQ(analyzer->requests.size(), 2u);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ocr({{"action", u"retried"_qs}}), started()}));
    failAndDeliver(1);

    // While text recognition is off the error goes, but nothing starts.
    model.setIsOCREnabled(false);
    takeEvents();
    model.retryImageAnalysis(shot());
    EXPECT_TRUE(model.imageAnalysisErrors().isEmpty());
    EXPECT_TRUE(model.imageAnalysisInProgress().isEmpty());
    EXPECT_EQ(analyzer->requests.size(), 2u);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ocr({{"action", u"retried"_qs}})}));
}

TEST_F(ViewModelImageAnalysisTest, AStoreFailureIsRecordedForTheItem)
{
    ViewModel &model = makeWithImage();
    model.startPendingImageAnalysis();
    takeEvents();
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    analyzer->succeed(0, {u"text"_qs, {}});
    deliverPostedEvents();
    ASSERT_TRUE(model.persistenceError());
    EXPECT_EQ(model.imageAnalysisErrors().value(shot().id()), *model.persistenceError());
    EXPECT_TRUE(model.imageAnalysisInProgress().isEmpty());
    EXPECT_FALSE(shot().imageAnalysisCompleted());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ocr({{"action", u"completed"_qs},
                                                     {"result", u"persistence_failed"_qs}})}));
}

TEST_F(ViewModelImageAnalysisTest, TheViewModelGoingAwayCancelsItsAnalyses)
{
    makeWithImage();
    viewModel->startPendingImageAnalysis();
    ASSERT_EQ(analyzer->requests.size(), 1u);
    const auto promise = analyzer->requests[0].promise;
    takeEvents();
    viewModel.reset();
    EXPECT_TRUE(promise->isCanceled());
    // An analysis that ends after all applies nothing and touches nothing.
    promise->addResult(ClipboardImageAnalysis{u"late"_qs, {}});
    promise->finish();
    deliverPostedEvents();
    EXPECT_FALSE(openStore().listClips().first().imageAnalysisCompleted());
    EXPECT_TRUE(takeEvents().empty());
}

// A screenshot copied while text recognition is off, read once it is switched on, then copied
// again: from the moment it is read, the picker's search and the automation's search find it
// by its text and its QR code's payload.
TEST_F(ViewModelImageAnalysisTest, AnImageIsFoundByWhatWasReadInItAlsoAfterItIsCopiedAgain)
{
    const QList<InMemoryPasteboard::ForeignItem> screenshot{
        {{PasteboardType::png, fixtureBytes(u"image/meeting-room.png"_qs)}}};
    analysesImagesForReal = true;
    defaults.setBool(u"features.ocrEnabled"_qs, false);
    ViewModel &model = makeViewModel();
    copyAndCapture(screenshot);
    ASSERT_EQ(model.clips().size(), 1);
    const QUuid id = model.clips().first().id();

    model.setIsOCREnabled(true);
    ASSERT_TRUE(waitForImageAnalyses());
    ASSERT_TRUE(model.imageAnalysisErrors().isEmpty())
        << model.imageAnalysisErrors().value(id).toStdString();
    EXPECT_EQ(model.clips().first().recognizedText(), u"Meeting room 4B at 15:30");
    EXPECT_EQ(model.clips().first().recognizedQRPayloads(),
              QStringList{u"https://example.com/agenda/4b"_qs});

    const auto expectFoundBy = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const QString &query :
             {u"meeting"_qs, u"room 4B"_qs, u"15:30"_qs, u"example.com/agenda"_qs}) {
            model.setSearchQuery(query);
            EXPECT_EQ(model.visibleClips().size(), 1) << query.toStdString();
            const auto found = model.intentItems(std::nullopt, query);
            EXPECT_TRUE(found.size() == 1 && found.first().id == id) << query.toStdString();
        }
        model.setSearchQuery(QString());
    };
    expectFoundBy("once read");

    clock.advance(60);
    copyAndCapture(screenshot);
    ASSERT_EQ(model.clips().size(), 1);
    EXPECT_EQ(model.clips().first().lastCopiedAt(), clock.now());
    expectFoundBy("copied again");
}

} // namespace
} // namespace pellora::viewmodeltest
