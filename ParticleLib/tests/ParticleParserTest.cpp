// The particle definition file, read from files a test writes into its own
// data folder (the working folder while the test runs).
#include "Emitter.h"
#include "EmitterDesc.h"
#include "ParticleDesc.h"
#include "ParticleParser.h"
#include "ParticleSystem.h"

#include "app/LarkAppBase.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "parse/ParseErrorBox.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lark;

namespace
{

// The definition file under the test folder; error texts give it with the line, as in
// (images/particle/Particles.xml:3).
const char* const kFile = "images/particle/Particles.xml";

class ParticleParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test works inside its own folder, with a 16-pixel-wide spark.png that image
        // attributes name.
        mWorking = std::make_unique<WorkingFolder>(mFolder.Path());
        WriteImage("images/particle/spark.png", 16);
    }

    // Removes any error box hook a test installed, so none reaches later tests.
    void TearDown() override { SetParseErrorBoxHook(nullptr); }

    void WriteImage(const std::string& name, int width)
    {
        MemoryImage image;
        image.Create(width, 4);
        uint32_t* bits = image.GetBits();
        for (int i = 0; i < width * 4; ++i)
            bits[i] = 0xFFFFFFFF;
        image.BitsChanged();
        mFolder.Write(name, "");
        ASSERT_TRUE(ImageLib::WriteMemoryImagePNG(image, mFolder.Path(name)));
    }

    // The body inside a ParticleSystem element, one definition a line.
    bool ParseBody(const std::string& body, const std::string& name = kFile)
    {
        mFolder.Write(name, "<ParticleSystem>\n" + body + "\n</ParticleSystem>\n");
        return mParser.Parse(name, false);
    }

    std::string Error() const { return mParser.GetErrorText().ToUTF8(); }

    TestFolder mFolder;
    // Declared after mFolder, so by the reverse-order destruction of members the working folder is
    // left before the test folder goes.
    std::unique_ptr<WorkingFolder> mWorking;
    LarkAppBase mApp;
    ParticleParser mParser; // holds shared images of mApp: goes first
};

TEST_F(ParticleParserTest, TimelineAndPercentageFrames)
{
    // Velocity values are divided by 100 and its frames spread over indexes 0 to 100: the expected
    // entries put frames 2, 3, 4 and 31 at 3, 6, 10 and 100. Alpha values are divided by 255 over
    // percentage frames, and a lone SizeOverLife of 50 reads 0.5.
    ASSERT_TRUE(ParseBody("<ParticleDesc id=\"c\" super=\"true\" Velocity=\"1:1,2:2,3:3,4:4,5:31\""
                          " Alpha=\"255:0,0:100\" SizeOverLife=\"50\"/>"))
        << Error();
    ParticleDesc* desc = mParser.GetParticleDescOrThrow("c");
    struct Point
    {
        int index;
        float value;
    };
    for (const Point& p : {Point{0, 0.01f}, Point{3, 0.02f}, Point{6, 0.03f}, Point{10, 0.04f}, Point{100, 0.05f}})
        EXPECT_FLOAT_EQ(desc->mVelocity.GetEntry(p.index), p.value) << p.index;
    EXPECT_EQ(desc->mVelocity.GetCount(), 101);
    EXPECT_FLOAT_EQ(desc->mAlpha.GetValue(0), 1.0f);
    EXPECT_NEAR(desc->mAlpha.GetValue(50), 0.5f, 1e-6f);
    EXPECT_EQ(desc->mAlpha.GetValue(100), 0.0f);
    EXPECT_FLOAT_EQ(desc->mSizeOverLife.GetValue(3), 0.5f);
    // super makes a carrier, with no image.
    EXPECT_TRUE(desc->IsCarrier());
}

TEST_F(ParticleParserTest, CurvesScaleTheirValues)
{
    ASSERT_TRUE(ParseBody("<ParticleDesc id=\"s\" image=\"spark.png\" Life=\"1:1,5:31\" Size=\"8\" SizeVariation=\"4\""
                          " Color=\"0xFF0000,0x0000FF:100\" Alpha=\"255:0,0:100\" Angle=\"90\" AngleRange=\"20\"/>"))
        << Error();
    ParticleDesc* desc = mParser.GetParticleDescOrThrow("s");
    // Life values read ten times larger: 1 and 5 give 10 and 50, 30 halfway, and 50 past the end.
    EXPECT_FLOAT_EQ(desc->GetLife(0), 10.0f);
    EXPECT_FLOAT_EQ(desc->GetLife(50), 30.0f);
    EXPECT_FLOAT_EQ(desc->GetLife(100), 50.0f);
    EXPECT_FLOAT_EQ(desc->GetLife(200), 50.0f);
    EXPECT_FLOAT_EQ(desc->mSize.GetEntry(0), 0.5f); // 8 / the image's width of 16
    ASSERT_NE(desc->mSize.GetVariation(), nullptr);
    // The variation is scaled by the image width too: 4 / 16.
    EXPECT_FLOAT_EQ(desc->mSize.GetVariation()->GetEntry(0), 0.25f);
    // The two colours fill separate channel curves: red goes 255 to 0 and blue 0 to 255 by index
    // 100.
    EXPECT_EQ(desc->mRed.GetValue(0), 255.0f);
    EXPECT_EQ(desc->mBlue.GetValue(0), 0.0f);
    EXPECT_EQ(desc->mRed.GetValue(100), 0.0f);
    EXPECT_EQ(desc->mBlue.GetValue(100), 255.0f);
    // The base rotation is the angle less half the range, 90 - 20 / 2 = 80 degrees, kept in
    // radians.
    EXPECT_NEAR(desc->mBaseRotation, 80.0f * 0.0174532925f, 1e-5f);
    EXPECT_NEAR(desc->mRotationRange, 20.0f * 0.0174532925f, 1e-5f);
    ASSERT_NE(desc->GetImage(), nullptr);
    EXPECT_EQ(desc->GetImage()->GetWidth(), 16);
    ASSERT_NE(desc->mImage.GetMemoryImage(), nullptr);
    EXPECT_EQ(desc->mImage.GetMemoryImage()->mTextureFlags, 8u);
}

// ParticleDesc Number 50 under EmitterDesc Number 100: 0.5 a update.
TEST_F(ParticleParserTest, EmitterRatesMultiply)
{
    ASSERT_TRUE(ParseBody("<ParticleDesc id=\"s\" image=\"spark.png\" Life=\"10\" Number=\"50\"/>\n"
                          "<EmitterDesc id=\"E\" p1=\"s\" Number=\"100\" EmissionAngle=\"90\"/>\n"
                          "<Emitter desc=\"E\" x=\"5\" y=\"6\" scale=\"1.5\"/>"))
        << Error();
    EmitterDesc* desc = mParser.FindEmitterDesc("E");
    ASSERT_NE(desc, nullptr);
    // Ids are matched with case: e finds nothing.
    EXPECT_EQ(mParser.FindEmitterDesc("e"), nullptr);
    RefPtr<Emitter> emitter(new Emitter(desc));
    int emitted[6];
    for (int& count : emitted)
    {
        emitter->Update();
        count = emitter->GetCount();
    }
    // Same carry-over as 0.5 a update: one more particle every second update.
    EXPECT_EQ(emitted[0], 0);
    EXPECT_EQ(emitted[1], 1);
    EXPECT_EQ(emitted[3], 2);
    EXPECT_EQ(emitted[5], 3);
    // EmissionAngle 90 is read in degrees and kept as pi / 2.
    EXPECT_NEAR(desc->GetEmissionAngle(0), 1.5707963f, 1e-6f);

    // The Emitter element places one emitter in the result system at x, y, with scale as its size
    // factor.
    ParticleSystem* result = mParser.GetResultSystem();
    ASSERT_EQ(result->GetCount(), 1);
    auto* placed = dynamic_cast<Emitter*>(result->GetParticle(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->mX, 5.0f);
    EXPECT_EQ(placed->mY, 6.0f);
    EXPECT_EQ(placed->mSizeFactor, 1.5f);
    // CreateCurrentEmitter builds a new emitter on E, the only description here.
    RefPtr<Emitter> current(mParser.CreateCurrentEmitter());
    ASSERT_NE(current.Get(), nullptr);
    EXPECT_EQ(current->GetDesc(), desc);
}

// Each broken definition fails with its message, the file and the line.
TEST_F(ParticleParserTest, ErrorsNameTheFileAndLine)
{
    struct Case
    {
        std::string body; // on line 3, after a valid ParticleDesc on line 2
        std::string message;
    };
    // Each body follows a valid ParticleDesc with id ok, which the reference cases name; the
    // duplicate-id case reuses it. The last three reject image and include paths that climb above,
    // or start outside, the data folder.
    const Case cases[] = {
        {"<ParticleDesc id=\"a\" super=\"true\" Velocity=\"1,2\"/>", "Missing frame for Velocity"},
        {"<ParticleDesc id=\"a\" super=\"true\" Velocity=\"1:0\"/>", "Frame must be postive: Velocity"},
        {"<ParticleDesc id=\"a\" super=\"true\" Alpha=\"1:-5\"/>", "Frame can't be negative: Alpha"},
        {"<ParticleDesc id=\"a\" super=\"true\" Color=\"0xFF:-1\"/>", "Frame must be positive: Color"},
        {"<ParticleDesc id=\"a\" super=\"true\" Life=\"fast\"/>", "Expecting val:frame for Life"},
        {"<ParticleDesc id=\"a\" super=\"true\" Life=\"1:999999999\"/>", "Frame too large: Life"},
        {"<EmitterDesc id=\"F\" p1=\"ok\"/><EmitterDesc id=\"E\" p1=\"ok\" p2=\"ok\" e1=\"F\"/>", "Super Emitter must have equal number of particles and emitters."},
        {"<ParticleDesc id=\"a\"/>", "Image required (use super=\"true\" for super emitter stuff)"},
        {"<ParticleDesc id=\"a\" image=\"none.png\"/>", "Image not found: none.png"},
        {"<ParticleDesc id=\"ok\" super=\"true\"/>", "ParticleDescId already exists: ok"},
        {"<EmitterDesc id=\"F\" p1=\"missing\"/>", "ParticleDescNot found: missing"},
        {"<EmitterDesc id=\"F\" p1=\"ok\" e1=\"G\"/>", "EmitterDescNot found: G"},
        {"<EmitterDesc id=\"F\" p1=\"ok\"/><EmitterDesc id=\"F\" p1=\"ok\"/>", "EmitterDescId already exists: F"},
        {"<Emitter desc=\"nothing\"/>", "EmitterDesc not found: nothing"},
        {"<Sparkle/>", "Unexpected element: Sparkle"},
        {"<ParticleDesc super=\"true\"/>", "id parameter required"},
        {"<EmitterDesc id=\"F\" p1=\"ok\" autopri=\"1\"/>", "autopri needs an image on every particle: ok"},
        {"<ParticleDesc id=\"a\" image=\"../../../outside.png\"/>", "Path leaves the data folder"},
        {"<IncludeFile path=\"../../../outside.xml\"/>", "Path leaves the data folder"},
        {"<IncludeFile path=\"/etc/outside.xml\"/>", "Path leaves the data folder"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(ParseBody("<ParticleDesc id=\"ok\" super=\"true\"/>\n" + c.body)) << c.body;
        const std::string error = Error();
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("(images/particle/Particles.xml:3)"), std::string::npos) << error;
    }
}

TEST_F(ParticleParserTest, PartPrefixAppliesToParticleIdsAndReferences)
{
    ASSERT_TRUE(ParseBody("<DefVals partprefix=\"a_\"/>\n"
                          "<ParticleDesc id=\"spark\" image=\"spark.png\" Life=\"1\"/>\n"
                          "<EmitterDesc id=\"plain\" p1=\"spark\"/>"))
        << Error();
    // partprefix goes before ParticleDesc ids and p references, so spark is stored as a_spark and
    // p1 still finds it.
    EXPECT_NE(mParser.GetParticleDescOrThrow("a_spark"), nullptr);
    EmitterDesc* plain = mParser.FindEmitterDesc("plain"); // emitter ids take no prefix
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetParticleDesc(0)->mName, "a_spark");

    EXPECT_FALSE(ParseBody("<ParticleDesc id=\"spark\" image=\"spark.png\"/>\n"
                           "<EmitterDesc id=\"boom\" p1=\"spark\"/>\n"
                           "<EmitterDesc id=\"big\" p1=\"spark\" e1=\"boom\"/>"));
    // This body has no DefVals, yet the error names a_boom: the prefix from the earlier parse
    // still applies, and e references take it while emitter ids do not.
    EXPECT_NE(Error().find("EmitterDescNot found: a_boom"), std::string::npos) << Error();
}

TEST_F(ParticleParserTest, SkipsCommentedOutElements)
{
    // An element whose name starts with x is skipped whole, bad attributes and all, so only s is
    // counted.
    ASSERT_TRUE(ParseBody("<xParticleDesc id=\"broken\" Life=\"oops\" image=\"missing.png\"/>\n"
                          "<xEmitterDesc/>\n"
                          "<ParticleDesc id=\"s\" super=\"true\"/>"))
        << Error();
    EXPECT_EQ(mParser.GetParticleDescCount(), 1u);
}

TEST_F(ParticleParserTest, DefaultPathIsTheImagesSecondPlace)
{
    WriteImage("images/shared/glow.png", 8);
    ASSERT_TRUE(ParseBody("<DefVals path=\"images/shared\"/>\n"
                          "<ParticleDesc id=\"g\" image=\"glow.png\" Size=\"8\"/>\n"
                          "<ParticleDesc id=\"s\" image=\"spark.png\"/>"))
        << Error();
    // glow.png is not beside the file but under the DefVals path, and is found there; spark.png
    // still resolves beside the file.
    EXPECT_EQ(mParser.GetParticleDescOrThrow("g")->GetImage()->GetWidth(), 8);
    // Size 8 on an 8-pixel-wide image is 1.
    EXPECT_FLOAT_EQ(mParser.GetParticleDescOrThrow("g")->mSize.GetEntry(0), 1.0f);

    EXPECT_FALSE(ParseBody("<DefVals path=\"images/shared/\"/>\n<ParticleDesc id=\"n\" image=\"none.png\"/>"));
    // With the image in neither place, the error names it under the DefVals path.
    EXPECT_NE(Error().find("Image not found: images/shared/none.png"), std::string::npos) << Error();
}

TEST_F(ParticleParserTest, IncludedFilesAddDefinitions)
{
    mFolder.Write("images/particle/more.xml", "<ParticleDesc id=\"inc\" image=\"spark.png\"/>\n");
    // The included path resolves beside the including file, and its definition serves the
    // EmitterDesc that follows.
    ASSERT_TRUE(ParseBody("<IncludeFile path=\"more.xml\"/>\n<EmitterDesc id=\"E\" p1=\"inc\"/>")) << Error();
    EXPECT_NE(mParser.FindEmitterDesc("E"), nullptr);
}

// With error boxes, a retry after the file was mended parses it again from
// empty tables.
TEST_F(ParticleParserTest, RetryParsesFromAnEmptyState)
{
    mFolder.Write(kFile, "<ParticleDesc id=\"old\" super=\"true\"/>\n<ParticleDesc id=\"bad\" super=\"true\" "
                         "Velocity=\"1,2\"/>\n");
    int boxes = 0;
    std::string title;
    SetParseErrorBoxHook(
        [&](const LarkString& text, const LarkString& boxTitle, int buttons)
        {
            ++boxes;
            title = boxTitle.ToUTF8();
            EXPECT_EQ(buttons, kParseErrorBoxButtons);
            EXPECT_NE(text.ToUTF8().find("Missing frame for Velocity"), std::string::npos);
            // The hook mends the file and answers retry; the re-parse must not keep old from the
            // failed pass, so only new is counted.
            mFolder.Write(kFile, "<ParticleDesc id=\"new\" super=\"true\"/>\n");
            return kParseErrorBoxRetry;
        });
    // The second argument turns error boxes on; Parse returns true once the retried file parses.
    EXPECT_TRUE(mParser.Parse(kFile, true));
    EXPECT_EQ(boxes, 1);
    // The box title is the file name followed by error.
    EXPECT_EQ(title, "Particles.xml error");
    EXPECT_EQ(mParser.GetParticleDescCount(), 1u);
    EXPECT_NE(mParser.GetParticleDescOrThrow("new"), nullptr);
}

// p1, p2 with e1, e2: the particle list is reversed, the sub-emitters are
// not, so p2 carries e1; a shared sub-emitter's rate is halved once.
TEST_F(ParticleParserTest, SuperEmittersPairReversedAndHalveOnce)
{
    ASSERT_TRUE(ParseBody("<ParticleDesc id=\"s\" image=\"spark.png\" Number=\"100\"/>\n"
                          "<ParticleDesc id=\"c1\" super=\"true\"/>\n"
                          "<ParticleDesc id=\"c2\" super=\"true\"/>\n"
                          "<EmitterDesc id=\"t1\" p1=\"s\" Number=\"100\"/>\n"
                          "<EmitterDesc id=\"t2\" p1=\"s\" Number=\"100\"/>\n"
                          "<EmitterDesc id=\"A\" p1=\"c1\" p2=\"c2\" e1=\"t1\" e2=\"t2\"/>\n"
                          "<EmitterDesc id=\"B\" p1=\"c1\" e1=\"t1\"/>"))
        << Error();
    EmitterDesc* a = mParser.FindEmitterDesc("A");
    ASSERT_EQ(a->GetParticleDescCount(), 2);
    EXPECT_EQ(a->GetParticleDesc(0)->mName, "c2");
    EXPECT_EQ(a->GetSubEmitter(0)->GetName(), "t1");
    EmitterDesc* t1 = mParser.FindEmitterDesc("t1");
    // t1 serves both A and B but is halved once: Number 100 reads as 1 and ends at 0.5, not 0.25.
    EXPECT_TRUE(t1->mHalved);
    EXPECT_FLOAT_EQ(t1->mNumber.GetValue(0), 0.5f);
}

TEST_F(ParticleParserTest, NumberedReferencesPastNineAreSorted)
{
    std::string body;
    std::string refs;
    // Builds d1 to d11 and references p1 to p11.
    for (int i = 1; i <= 11; ++i)
    {
        body += "<ParticleDesc id=\"d" + std::to_string(i) + "\" super=\"true\"/>\n";
        refs += " p" + std::to_string(i) + "=\"d" + std::to_string(i) + "\"";
    }
    // p0 hides nothing here: it is read only by its number, and comes first.
    ASSERT_TRUE(ParseBody(body + "<EmitterDesc id=\"E\"" + refs + " pri=\"3\"/>")) << Error();
    EmitterDesc* desc = mParser.FindEmitterDesc("E");
    // All eleven come back in reverse, d11 first, so p10 and p11 are ordered by number rather than
    // as text.
    ASSERT_EQ(desc->GetParticleDescCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(desc->GetParticleDesc(i)->mName, "d" + std::to_string(11 - i));

    ASSERT_TRUE(ParseBody(body + "<EmitterDesc id=\"E\" p0=\"d1\" p1=\"d2\"/>")) << Error();
    // With p0 present, E gets no particle descriptions at all, p1 included.
    EXPECT_EQ(mParser.FindEmitterDesc("E")->GetParticleDescCount(), 0);
}

TEST_F(ParticleParserTest, AutoPrioritiesGroupParticlesByImage)
{
    WriteImage("images/particle/other.png", 4);
    ASSERT_TRUE(ParseBody("<ParticleDesc id=\"a\" image=\"spark.png\" pri=\"50\"/>\n"
                          "<ParticleDesc id=\"b\" image=\"other.png\"/>\n"
                          "<ParticleDesc id=\"c\" image=\"SPARK.png\"/>\n"
                          "<EmitterDesc id=\"E\" p1=\"a\" p2=\"b\" p3=\"c\" autopri=\"7\"/>"))
        << Error();
    // autopri 7 numbers distinct images from 7: a and c share spark.png, matched regardless of
    // case, and get 7 (a's pri 50 is replaced); b's other.png gets 8.
    EXPECT_EQ(mParser.GetParticleDescOrThrow("a")->mPriority, 7);
    EXPECT_EQ(mParser.GetParticleDescOrThrow("b")->mPriority, 8);
    EXPECT_EQ(mParser.GetParticleDescOrThrow("c")->mPriority, 7);
}

}
