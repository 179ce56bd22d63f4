// Building a link text (markup, measure, text item, picture, link layout)
// against measuring its stripped text alone.
#include "bench/TextScreen.h"
#include "ui/LinkMarkup.h"
#include "ui/LinkTextItem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLinks = 20;

// A card body of about 2,000 bytes with 20 links.
std::string CardBody()
{
    std::string body;
    for (int i = 0; i < kLinks; ++i)
        body += "The keeper's notes speak of the tower and the old road, see @" + std::to_string(100 + i) +
                "[the card " + std::to_string(i) + "] for more. ";
    // The 20 link sentences come to 1,750 bytes (ten of 87 and ten of 88), and fourteen 19-byte
    // fillers then bring the body to 2,016.
    while (body.size() < 2000)
        body += "Words of the body. ";
    return body;
}

}  // namespace

// Goal: within 3x of BM_LinkTextMeasureAlone.
static void BM_LinkTextBuild(benchmark::State& state)
{
    STextScreen screen;
    const std::string body = CardBody();
    // One item is rebuilt on every turn, so replacing the previous turn's result belongs to the
    // measured cost.
    CLinkTextItem item;
    item.Create("Card", body.c_str(), 1, 0.1f, 0.1f, 0.6f, 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(item.BuildTextLink(body.c_str(), 3, 0));
    state.counters["entries"] = double(item.GetEntries().size());
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_LinkTextBuild)->Unit(benchmark::kMicrosecond);

static void BM_LinkTextMeasureAlone(benchmark::State& state)
{
    STextScreen screen;
    LinkMarkup markup;
    // Parsed once, outside the loop: only the measuring of the stripped text is timed.
    CLinkMarkupParser::Parse(CardBody(), 1252, markup);
    // The 0.6 is the width given to the item in BM_LinkTextBuild, turned into pixels of a 1024
    // wide screen: 614.4 + 0.5 is cut to 614.
    const int32_t width = int32_t(1024.0f * 0.6f + 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.Fonts().MeasureTextHeight(width, GetCore()->GetFrameSurface(),
                                                                  markup.text.c_str(), 1, 3, 0, false, nullptr));
}
BENCHMARK(BM_LinkTextMeasureAlone)->Unit(benchmark::kMicrosecond);
