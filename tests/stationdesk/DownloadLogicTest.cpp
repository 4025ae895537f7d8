// The download's window-free parts: reply parsers, list order, name checks, the writer's
// resume rules and its watchdog, the line handler and the download window's logic.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/ManualClock.h"
#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/download/CDownloadLineHandler.h"
#include "stationdesk/core/download/CDownloadWriter.h"
#include "stationdesk/core/download/DownloadController.h"
#include "stationdesk/core/download/DownloadLinkSide.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/DownloadState.h"
#include "stationdesk/core/download/PartialFileList.h"
#include "stationdesk/core/download/PartialFileName.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "stationdesk/core/download/RinexConverter.h"
#include "tests/common/TempFolder.h"
#include "tests/stationdesk/DownloadRig.h"
#include "tests/stationdesk/RecordingLinkSink.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Stands in for the link and keeps what is sent. Send succeeds even while up is false, so a
// command that leaves with the link down shows in sent: the code under test has to ask LinkUp
// itself.
class FakeLink : public IDownloadLink {
 public:
  bool LinkUp() const override { return up; }
  bool Send(std::string_view bytes) override {
    // The view is copied into a string of its own, since the caller's buffer may be gone by the
    // time a test compares.
    sent.emplace_back(bytes);
    return true;
  }
  bool up = true;
  std::vector<std::string> sent;
};

// The download's shared parts around a recording sink and a manual clock.
struct DownloadParts {
  // The context holds addresses of this object's own members, so a DownloadParts must stay where
  // it was built: a copy would still point into the first one.
  DownloadParts() {
    context.sink = &sink;
    context.clock = &clock;
    context.maps = &maps;
    context.queue = &queue;
    context.link = &link;
    context.unlinkEchoEvent = &unlinkEcho;
    // The folder is asked for at each call through this, not fixed when the context is set up.
    context.downloadFolder = [this] { return folder.Path(); };
    // Starts the clock well above zero, so a time taken in a test cannot be mistaken for a tick
    // field that was never set.
    clock.SetSteady(std::chrono::seconds(100));
  }

  TempFolder folder;
  RecordingLinkSink sink;
  platform::ManualClock clock;
  ReceiverState receiverState;
  // Takes the lock inside receiverState, so receiverState has to be declared first: members are
  // built in this order and destroyed in reverse.
  ReceiverFileMaps maps{receiverState.receiverStateLock};
  DownloadQueue queue;
  FakeLink link;
  platform::ManualResetEvent unlinkEcho;
  // Declared after the parts it points to. Classes that derive from this struct build their own
  // members later still, when the pointers are already filled in.
  DownloadContext context;
};

platform::Message Msg(uint32_t id, uintptr_t wParam = 0) {
  platform::Message m;
  m.id = id;
  m.wParam = wParam;
  return m;
}

platform::Message WithText(platform::Message m, const std::string& text) {
  m.payload = platform::MakePayload<std::string>(text);
  return m;
}

platform::Message Begin(const std::string& line) {
  platform::Message m = Msg(WM_DOWNLOAD_BEGIN);
  m.payload = platform::MakePayload<std::string>(line);
  return m;
}

// The writer's block message: the payload is a 4-byte offset followed by the data, while wParam
// counts the data alone. Block(4, "efgh") has an 8-byte payload and a wParam of 4.
platform::Message Block(uint32_t offset, const std::string& data) {
  std::vector<uint8_t> bytes(4);
  // The low byte goes first: offset 4096 (0x1000) becomes 00 10 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(offset >> (8 * i));
  bytes.insert(bytes.end(), data.begin(), data.end());
  platform::Message m = Msg(WM_DOWNLOAD_BLOCK, data.size());
  m.payload = platform::MakePayload<std::vector<uint8_t>>(std::move(bytes));
  return m;
}

// A download block as the receiver frames it: the offset at byte 16 of a 28-byte header, the
// data, then the CRC.
std::vector<uint8_t> BlockFrame(uint32_t offset, const std::string& data) {
  std::vector<uint8_t> bytes(28, 0);
  // Byte 3 holds the length of the header itself, which tells the reader of the frame where the
  // data starts.
  bytes[3] = 28;
  for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(offset >> (8 * i));
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The CRC bytes stay zero. The tests hand these frames straight to OnBlock, past the frame
  // decoder, so only their number counts: without them the end of the data would be taken for the
  // CRC.
  bytes.resize(bytes.size() + BinaryFrame::kCrcSize);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // next line of a test can read the file. Binary mode keeps the bytes as given, so sizes match
  // the counts in partial names.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(DownloadReplies, FileListLinesNeedAllEightFields) {
  int index = 0;
  // The eight fields are index, name, year, month, day, hour, minute and size. The lines refused
  // below lack the size, have an index that is no number, or have a name of 255 characters.
  auto entry = ParseFileListLine("<3 0115abc.dat 2024/1/15 8:5 1048576", &index);
  ASSERT_TRUE(entry);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(entry->name, "0115abc.dat");
  // Month, day and minute are padded to two digits but the hour is not: 2024/1/15 8:5 becomes
  // "20240115 8:05".
  EXPECT_EQ(entry->dateTime, "20240115 8:05");
  EXPECT_EQ(entry->size, 1048576u);
  EXPECT_FALSE(ParseFileListLine("<3 0115abc.dat 2024/1/15 8:5"));
  EXPECT_FALSE(ParseFileListLine("<x 0115abc.dat 2024/1/15 8:5 10"));
  EXPECT_FALSE(ParseFileListLine("<1 " + std::string(255, 'a') + " 2024/1/15 8:5 10"));
}

// Numbers are checked, not scanned: a year that would overflow the date, one outside the years
// a receiver can hold, an impossible day or time and numbers too long for their field give no
// entry; the limits themselves do.
TEST(DownloadReplies, FileListNumbersOutsideTheirRangesGiveNoEntry) {
  struct Case {
    const char* line;
    bool listed;
  };
  // The date is kept as year, month and day in one number, and 214749 is the first year for which
  // that no longer fits 32 signed bits: 214749 * 10000 = 2147490000, above 2147483647. 4294967296
  // is one more than a 32-bit size can hold, and the twenty-digit index is beyond 64 bits.
  // 2023/2/29 fails while 2024/2/29 passes, so leap years are counted.
  const Case cases[] = {
      {"<1 a.dat 2147483647/12/31 23:59 10", false},
      {"<1 a.dat 214749/12/31 23:59 10", false},
      {"<1 a.dat 1979/12/31 23:59 10", false},
      {"<1 a.dat 2101/1/1 0:0 10", false},
      {"<1 a.dat 2024/13/1 0:0 10", false},
      {"<1 a.dat 2023/2/29 0:0 10", false},
      {"<1 a.dat 2024/1/1 24:0 10", false},
      {"<1 a.dat 2024/1/1 0:60 10", false},
      {"<1 a.dat 2024/1/1/1 0:0 10", false},
      {"<1 a.dat 2024/1/1 0:0 4294967296", false},
      {"<1 a.dat 2024/1/1 0:0 -1", false},
      {"<99999999999999999999 a.dat 2024/1/1 0:0 10", false},
      {"<1 a.dat 1980/1/1 0:0 0", true},
      {"<1 a.dat 2100/12/31 23:59 4294967295", true},
      {"<1 a.dat 2024/2/29 0:0 10", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFileListLine(c.line).has_value(), c.listed) << c.line;
  // Being listed is not enough at the upper limits: the values must also come through without
  // being clipped or wrapped.
  auto last = ParseFileListLine("<7 a.dat 2100/12/31 23:59 4294967295");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->dateTime, "21001231 23:59");
  EXPECT_EQ(last->size, 4294967295u);
}

TEST(DownloadReplies, DatalogAttributesAndTransferLines) {
  // The file size of 5000000000 does not fit 32 bits, so the datalog fields need 64, unlike the
  // sizes of the file list.
  DatalogStatus log = ParseDatalogLine(
      "<datalog media(SD) mediafreespace(123456) filename(0115abc.dat) filesize(5000000000) "
      "filestate(closed)");
  EXPECT_EQ(log.medium, 2);
  EXPECT_EQ(log.freeSpace, 123456);
  EXPECT_EQ(log.fileName, "0115abc.dat");
  EXPECT_EQ(log.fileSize, 5000000000);
  // The file state is brought to one of two short words: "closed" is read as "close" and, below,
  // "opening" as "open".
  EXPECT_EQ(log.fileState, "close");
  // The brackets stand in the wrong order here. A value is what lies between an opening bracket
  // and a later closing one, so the name comes back empty rather than as a range of negative
  // length.
  EXPECT_EQ(ParseDatalogLine("<datalog filename)x( filestate(opening)").fileName, "");
  EXPECT_EQ(ParseDatalogLine("<datalog media(EMMC) filestate(opening)").fileState, "open");

  // The alias loses its extension and goes in brackets before that of the receiver's name, whose
  // spelling is kept: ".dat", not ".DAT". An alias without an extension gives an empty name,
  // meaning no alias.
  EXPECT_EQ(AliasLocalName("0115abc.dat", "base01.DAT"), "0115abc(base01).dat");
  EXPECT_EQ(AliasLocalName("0115abc.dat", "base01"), "");
  auto attr = ParseAttributeLine("<attr s 0115abc.dat base-01");
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr->letter, 's');
  EXPECT_EQ(attr->value, "base-01");

  auto begin = ParseBeginLine("<BEGINTRANSFER 0115abc.dat 70000 32768");
  ASSERT_TRUE(begin);
  EXPECT_EQ(begin->receiverName, "0115abc.dat");
  EXPECT_EQ(begin->startOffset, 70000u);
  EXPECT_EQ(begin->thirdValue, 32768u);
  EXPECT_EQ(ParseEndSize("<ENDTRANSFER 1048576"), 1048576u);
}

TEST(DownloadReplies, ReceiverNamesAndStationIdsStayInsideTheirFolder) {
  // These names would become paths below the download folder and words in a command to the
  // receiver. Separators, a drive colon and dot folders would lead out of the folder; a space or
  // line end would split the command or start a second one.
  for (const char* bad :
       {"", ".", "..", "../x.dat", "a/b.dat", "a\\b.dat", "c:x.dat", "a b.dat", "a\r\nreset.dat"})
    EXPECT_FALSE(IsSafeReceiverName(bad)) << bad;
  EXPECT_TRUE(IsSafeReceiverName("0115abc(base01).dat"));
  // Two dots are refused as a whole name or together with a separator, not as the start of a
  // longer name.
  EXPECT_TRUE(IsSafeReceiverName("..hidden.dat"));
  EXPECT_EQ(SanitiseStationId("base 01"), "base-01");
  // Each character that is not allowed becomes one dash, so "/" and ":" give one each and "\r\n"
  // gives two. Dots stay, except where the whole id is "..", which would name the parent folder.
  EXPECT_EQ(SanitiseStationId("../a:b\r\nreset"), "..-a-b--reset");
  EXPECT_EQ(SanitiseStationId(".."), "-");
  // A typed id stops at what the output names carry, between two characters.
  EXPECT_EQ(TypedStationId("base 01"), "base-01");
  EXPECT_EQ(TypedStationId(std::string(150, 'a')), std::string(kStationIdLimit, 'a'));
  // The text is 101 bytes, 99 letters and one two-byte character. The character does not fit
  // whole, so both its bytes go and no half of it is left at the end.
  EXPECT_EQ(TypedStationId(std::string(99, 'a') + "\xc3\xa9"), std::string(99, 'a'));
}

TEST(DownloadReplies, ListOrderIsATotalOrderKeepingNumbersFirst) {
  std::vector<std::string> names = {"abc.dat", "10abc.dat", "9xyz.dat",    "2B.dat",
                                    "2a.dat",  "ABC.dat",   "0115abc.dat", "0abc.dat"};
  // std::sort needs a strict weak order: with a comparison that contradicts itself its behaviour
  // is undefined, which is why the loops below check the rules one by one.
  std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return ListOrderLess(a, b); });
  // Leading numbers are compared by value, so 9 comes before 10 and 0115 counts as 115. A leading
  // number of zero does not count as one, which puts "0abc.dat" among the plain names. Ties are
  // settled without regard to case first ("2a" before "2B"), then by case ("ABC" before "abc").
  EXPECT_EQ(names, (std::vector<std::string>{"2a.dat", "2B.dat", "9xyz.dat", "10abc.dat",
                                             "0115abc.dat", "0abc.dat", "ABC.dat", "abc.dat"}));
  // No name may come before itself, and the order must carry over from a to b to c. All 512
  // triples of the eight names are tried, since a mix of numeric and text comparison tends to fail
  // only for certain threes.
  for (auto& a : names) {
    EXPECT_FALSE(ListOrderLess(a, a));
    for (auto& b : names)
      for (auto& c : names)
        if (ListOrderLess(a, b) && ListOrderLess(b, c)) {
          EXPECT_TRUE(ListOrderLess(a, c));
        }
  }
}

// The parts are a base class, so the context is complete before the writer member is built from
// it, and they outlive the writer.
class DownloadWriterTest : public ::testing::Test, protected DownloadParts {
 protected:
  std::string Path(const std::string& name) const { return folder / name; }
  uint64_t Now() const { return clock.SteadyMilliseconds(); }
  // The window's messages to the writer, as the controller posts them.
  void Tell(CDownloadWriter& to, platform::Message message) { to.Handle(message); }
  // The start message carries the current time in wParam.
  void StartRun(CDownloadWriter& to) { Tell(to, Msg(WM_DOWNLOAD_RUN_START, Now())); }
  void StartRun() { StartRun(writer); }
  CDownloadWriter writer{context};
};

TEST_F(DownloadWriterTest, ResumeTakesThePartialOfAnySpellingAndNeverFillsIn) {
  StartRun();
  WriteFile(Path("0115ABC.DAT.4"), "abcd");
  // The offset 4 equals the four bytes the partial holds. The partial is looked up without regard
  // to case, and the download goes on under the spelling of the begin line.
  platform::Message begin = Begin("<BEGINTRANSFER 0115abc.dat 4 0");
  writer.Handle(begin);
  EXPECT_TRUE(writer.FileOpen());
  platform::Message block = Block(4, "efgh");
  writer.Handle(block);
  // While it runs the download is the partial file, named by the bytes it holds.
  EXPECT_FALSE(fs::exists(Path("0115ABC.DAT.4")));
  EXPECT_EQ(ReadFile(Path("0115abc.dat.8")), "abcdefgh");
  EXPECT_FALSE(fs::exists(Path("0115abc.dat")));
  // The end carries the full size, 8, which equals the 4 bytes resumed plus the 4 received. That
  // match is what lets the partial take its final name.
  platform::Message end = Msg(WM_DOWNLOAD_END, 8);
  writer.Handle(end);
  EXPECT_EQ(ReadFile(Path("0115abc.dat")), "abcdefgh");
  EXPECT_FALSE(fs::exists(Path("0115abc.dat.8")));

  // No partial and no long-enough local file: nothing is made up, the whole file is asked for.
  platform::Message late = Begin("<BEGINTRANSFER 0116def.dat 1048576 0");
  // The begin asks to go on at 1048576 with not one byte of the file here. Writing at that offset
  // would leave a gap of unknown bytes, so the writer opens nothing and stops the transfer.
  writer.Handle(late);
  EXPECT_FALSE(writer.FileOpen());
  EXPECT_FALSE(fs::exists(Path("0116def.dat")));
  // The command has no offset, so the receiver starts at the first byte.
  EXPECT_EQ(writer.Run().resumeCommand, "downloadfile 0116def.dat\r\n");
  ASSERT_FALSE(link.sent.empty());
  EXPECT_EQ(link.sent.back(), "stopdownload\r\nstopdownload\r\nstopdownload\r\nstopdownload\r\n");
}

TEST_F(DownloadWriterTest, AnotherBeginForTheOpenFileAndAnOldLocalFileContinueFromTheOffset) {
  WriteFile(Path("a.dat"), "0123456789");
  platform::Message begin = Begin("<BEGINTRANSFER a.dat 6 0");
  // No partial exists, but the finished a.dat holds ten bytes, enough to supply the six before the
  // offset.
  writer.Handle(begin);
  ASSERT_TRUE(writer.FileOpen());
  // The local file's first bytes are copied: the file itself stays whole until the new one is.
  EXPECT_EQ(ReadFile(Path("a.dat.6")), "012345");
  EXPECT_EQ(ReadFile(Path("a.dat")), "0123456789");
  platform::Message again = Begin("<BEGINTRANSFER a.dat 3 0");
  // The second begin moves the open file back: of the six bytes held, the first three stay and the
  // block then writes from offset 3, giving "012xyz".
  writer.Handle(again);
  platform::Message block = Block(3, "xyz");
  writer.Handle(block);
  // The announced size is 5 while 6 bytes are held, so the last one is dropped. Too many bytes
  // still end well, whereas too few ask for a retry.
  platform::Message end = Msg(WM_DOWNLOAD_END, 5);
  writer.Handle(end);
  // Bytes beyond the announced size are cut off.
  EXPECT_EQ(ReadFile(Path("a.dat")), "012xy");
  EXPECT_FALSE(fs::exists(Path("a.dat.6")));
  EXPECT_FALSE(fs::exists(Path("a.dat.5")));
  auto statuses = sink.Messages(WM_DOWNLOAD_STATUS);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().wParam, static_cast<int>(DownloadStatus::Ok));
  // A status of Ok carries the full path of the finished file; a failed one carries just the
  // receiver's name.
  EXPECT_EQ(statuses.back().text, Path("a.dat"));
}

TEST_F(DownloadWriterTest, MismatchAndShortEndRetryAndTheLinkEndKeepsAPartialUnderTheAlias) {
  // The alias changes the local name alone: the begin line and the commands keep the receiver's
  // name.
  maps.SetAlias("0115abc.dat", "0115abc(base01).dat");
  StartRun();
  platform::Message begin = Begin("<BEGINTRANSFER 0115abc.dat 0 32768");
  writer.Handle(begin);
  platform::Message block = Block(0, std::string(70000, 'q'));
  writer.Handle(block);
  // The writer holds 70000 bytes, so the next block has to start at 70000. One at 4096 is not
  // written and asks for a retry.
  platform::Message wrong = Block(4096, "zz");
  writer.Handle(wrong);
  EXPECT_EQ(sink.Messages(WM_DOWNLOAD_RETRY).size(), 1u);
  // One byte more than is held, so the file is short and a second retry is asked for.
  platform::Message end = Msg(WM_DOWNLOAD_END, 70001);
  writer.Handle(end);
  EXPECT_EQ(sink.Messages(WM_DOWNLOAD_RETRY).size(), 2u);
  // Asking for a retry leaves the file open; it is the handling of the retry that closes it.
  EXPECT_TRUE(writer.FileOpen());
  writer.SaveAsPartial();
  // The name is the alias followed by the count of bytes held. The block at the wrong offset has
  // added nothing to either.
  EXPECT_EQ(ReadFile(Path("0115abc(base01).dat.70000")), std::string(70000, 'q'));
}

// Neither a stop nor a lost link leaves part of a file under its final name, and the window
// hears that the file failed; a lost link also ends the run, so nothing retries on the next one.
TEST_F(DownloadWriterTest, StopAndALostLinkKeepThePartialAndTellTheWindow) {
  struct Case {
    const char* name;
    bool linkEnds;
  };
  for (Case c : {Case{"a.dat", false}, Case{"b.dat", true}}) {
    // Both passes use the same writer, so each begins a run of its own: the first is run 1, the
    // second run 2.
    StartRun();
    platform::Message begin = Begin(std::string("<BEGINTRANSFER ") + c.name + " 0 32768");
    writer.Handle(begin);
    platform::Message block = Block(0, "abcde");
    writer.Handle(block);
    if (c.linkEnds)
      writer.LinkEnded();
    else
      Tell(writer, Msg(WM_DOWNLOAD_RUN_STOP));
    EXPECT_FALSE(writer.FileOpen()) << c.name;
    // The five bytes are found under "a.dat.5" or "b.dat.5", never under the plain name, which
    // would pass for a finished file.
    EXPECT_FALSE(fs::exists(Path(c.name))) << c.name;
    EXPECT_EQ(ReadFile(Path(std::string(c.name) + ".5")), "abcde");
    auto statuses = sink.Messages(WM_DOWNLOAD_STATUS);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().wParam, static_cast<int>(DownloadStatus::Failed));
    EXPECT_EQ(statuses.back().text, c.name);
    EXPECT_FALSE(writer.Run().runActive);
  }
  // A stop came from the window, which already knows of it, so only the lost link reports the end.
  // The 2 is the number of the run that ended, by which the window can tell it from a later one.
  auto ended = sink.Messages(WM_DOWNLOAD_RUN_ENDED);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].wParam, 2);
  // The watchdog of the ended run sends no stops on the next link.
  link.sent.clear();
  // Far enough for any time-out of the run to have passed, so the silence below comes from the run
  // being over and not from the clock.
  clock.Advance(std::chrono::milliseconds(kBeginTimeoutMs + CDownloadWriter::kStopPairIntervalMs));
  Tell(writer, Msg(WM_DOWNLOAD_WATCHDOG, Now()));
  EXPECT_TRUE(link.sent.empty());
}

// A name of 250 to 254 characters has no room for the count: its partial is kept under a name
// that fits, which the resume and Continue Download find again.
TEST_F(DownloadWriterTest, APartialOfALongNameFitsAndIsFoundAgain) {
  // The count ".1017498" adds 8 characters: the plain form is expected at 246 if 254 fits the
  // limit, and a shortened one for the longer names.
  for (size_t length : {size_t{246}, size_t{250}, size_t{254}}) {
    const std::string name = std::string(length - 4, 'n') + ".dat";
    const std::string partial = PartialFileName(name, 1017498);
    EXPECT_LE(partial.size(), kFileNameLimit) << length;
    EXPECT_EQ(partial == name + ".1017498", length + 8 <= kFileNameLimit) << length;
    // A shortened name keeps the extension and the count at its end, because that is the pattern
    // by which a file is known as a partial and its offset read.
    EXPECT_NE(ToLower(partial).find(".dat.1017498"), std::string::npos) << partial;
  }
  // Two long names that differ only at their end keep two partials.
  const std::string a = std::string(245, 'x') + "-0001.dat";
  const std::string b = std::string(245, 'x') + "-0002.dat";
  EXPECT_NE(PartialFileName(a, 5), PartialFileName(b, 5));
  EXPECT_EQ(PartialFileName("0115abc.dat", 70000), "0115abc.dat.70000");
  // The partial sits beside its file, in the root folder too.
  for (const auto& [path, partial] :
       {std::pair{"0115abc.dat", "0115abc.dat.5"}, std::pair{"/d/0115abc.dat", "/d/0115abc.dat.5"},
        std::pair{"/0115abc.dat", "/0115abc.dat.5"}})
    EXPECT_EQ(PartialFilePath(path, 5), partial) << path;
  // A cut never splits a character.
  std::string wide;
  while (wide.size() < 250) wide += "\xc3\xa9";
  // The name is 125 characters of two bytes each before the extension, so it has to be cut to make
  // room for the count.
  const std::string cut = PartialFileName(wide + ".dat", 12345);
  // Expects a single "~", which marks the cut. It must lie at an even position, after whole
  // two-byte characters. With no "~" at all both searches give npos, which is odd, so the next
  // check fails then too.
  EXPECT_EQ(cut.find("~"), cut.rfind("~"));
  EXPECT_EQ(cut.find("~") % 2, 0u) << cut;

  StartRun();
  platform::Message begin = Begin("<BEGINTRANSFER " + a + " 0 0");
  writer.Handle(begin);
  platform::Message block = Block(0, "abcde");
  writer.Handle(block);
  // The lost link closes the file and leaves its five bytes under the shortened name.
  writer.LinkEnded();
  EXPECT_FALSE(fs::exists(Path(a)));
  EXPECT_EQ(ReadFile(Path(PartialFileName(a, 5))), "abcde");

  StartRun();
  // The resume is given the full name, so the writer has to shorten it with the same rule, using
  // the offset 5 as the count, to find the partial again.
  platform::Message resume = Begin("<BEGINTRANSFER " + a + " 5 0");
  writer.Handle(resume);
  platform::Message rest = Block(5, "fgh");
  writer.Handle(rest);
  platform::Message end = Msg(WM_DOWNLOAD_END, 8);
  writer.Handle(end);
  EXPECT_EQ(ReadFile(Path(a)), "abcdefgh");
  EXPECT_FALSE(fs::exists(Path(PartialFileName(a, 5))));
}

TEST_F(DownloadWriterTest, RetriesLowerTheThirdValueAndSendTheResumeOncePerRetry) {
  StartRun();
  std::vector<std::string> resumes;
  // Each pass is a begin, a retry and four stop echoes. Only the first pass brings data, so every
  // resume asks for offset 2 and the third value alone changes.
  for (int retry = 0; retry < 7; ++retry) {
    platform::Message begin = Begin(retry == 0 ? "<BEGINTRANSFER f.dat 0 32768"
                                               : "<BEGINTRANSFER f.dat 2 " +
                                                     std::to_string(writer.ResumeThirdArgument()));
    writer.Handle(begin);
    if (retry == 0) {
      platform::Message block = Block(0, "ab");
      writer.Handle(block);
    }
    platform::Message r = Msg(WM_DOWNLOAD_RETRY);
    writer.Handle(r);
    // Drops the stops that the retry has just sent, so that what is left is what the echoes
    // caused.
    link.sent.clear();
    // Several stops bring several echoes. The first that releases the pending resume also uses it
    // up; a second resume would start the transfer twice.
    for (int echo = 0; echo < 4; ++echo) {
      platform::Message e = Msg(WM_DOWNLOAD_STOP_ECHO);
      writer.Handle(e);
    }
    ASSERT_EQ(link.sent.size(), 1u);
    resumes.push_back(link.sent[0]);
  }
  std::vector<std::string> expected;
  // The third value falls by 5000 with each retry, from 32768 to 27768 and so on down to 7768.
  // There it stays, as one more step would give 2768.
  for (int third : {27768, 22768, 17768, 12768, 7768, 7768, 7768})
    expected.push_back("downloadfile f.dat 2 " + std::to_string(third) + "\r\n");
  EXPECT_EQ(resumes, expected);

  platform::Message begin = Begin("<BEGINTRANSFER g.dat 0 0");
  writer.Handle(begin);
  platform::Message block = Block(0, "abc");
  writer.Handle(block);
  platform::Message r = Msg(WM_DOWNLOAD_RETRY);
  writer.Handle(r);
  // With a third value of 0 the command leaves it out and ends at the offset, the three bytes
  // held.
  EXPECT_EQ(writer.Run().resumeCommand, "downloadfile g.dat 3\r\n");
  // A begin for the file ends the pending resume: a late echo sends nothing.
  platform::Message resumed = Begin("<BEGINTRANSFER g.dat 3 0");
  writer.Handle(resumed);
  link.sent.clear();
  platform::Message e = Msg(WM_DOWNLOAD_STOP_ECHO);
  writer.Handle(e);
  EXPECT_TRUE(link.sent.empty());
}

TEST(DownloadLineHandler, StaleBeginsAreIgnoredAndBlocksFollowTheBeginsOffset) {
  DownloadParts parts;
  CDownloadLineHandler lines(parts.context);
  DownloadLinkSide& worker = lines.LinkSide();
  // The queue is set up by hand, so the line handler has a current file to compare begins with,
  // although no controller runs.
  parts.queue.Append("a.dat", 0);
  parts.queue.SetRunning(true);
  // The run waits for a.dat, so a begin for b.dat belongs to an earlier request. Passing it on
  // would put its data into the wrong file.
  lines.OnLineFromLink("<BEGINTRANSFER b.dat 100 0");
  EXPECT_TRUE(parts.sink.Messages(WM_DOWNLOAD_BEGIN).empty());
  lines.OnLineFromLink("<BEGINTRANSFER a.dat 100 0");
  EXPECT_EQ(parts.sink.Messages(WM_DOWNLOAD_BEGIN).size(), 1u);
  // The first block carries the begin's offset; a repeated one asks for a retry.
  worker.OnBlock(BinaryFrame(BlockFrame(100, "abc")));
  worker.OnBlock(BinaryFrame(BlockFrame(100, "abc")));
  // After the first block the next offset is 100 + 3 = 103. The repeated block at 100 did not move
  // it, so this one still fits: two blocks are passed on and one retry asked for.
  worker.OnBlock(BinaryFrame(BlockFrame(103, "de")));
  EXPECT_EQ(parts.sink.Messages(WM_DOWNLOAD_BLOCK).size(), 2u);
  EXPECT_EQ(parts.sink.Messages(WM_DOWNLOAD_RETRY).size(), 1u);
  // With no run on, any begin is the transfer's and sets the offset.
  parts.queue.SetRunning(false);
  lines.OnLineFromLink("<BEGINTRANSFER b.dat 7 0");
  worker.OnBlock(BinaryFrame(BlockFrame(7, "x")));
  // The counts run on from above: one begin and two blocks from the run, and now one more of each.
  EXPECT_EQ(parts.sink.Messages(WM_DOWNLOAD_BEGIN).size(), 2u);
  EXPECT_EQ(parts.sink.Messages(WM_DOWNLOAD_BLOCK).size(), 3u);

  // What the receiver sends is cleaned like what a user types: the slash becomes a dash, since the
  // id becomes part of a file name.
  lines.OnAttributeLine("<attr s a.dat ../x");
  EXPECT_EQ(parts.maps.StationIdOf("a.dat"), "..-x");
  // A listed file whose name would lead out of the folder is dropped before the window hears of
  // it.
  lines.OnFileListLine("<1 ../x.dat 2024/1/1 1:1 10");
  EXPECT_TRUE(parts.sink.Messages(WM_FILE_LIST_ENTRY).empty());
}

// The listing as the receiver sends it, through the framer and split as the data thread splits
// it: a line longer than the framer keeps is cut, and a cut line yields no station id, file or
// logging state; the Log tab says which line was left unread.
class SplittingLineSink : public IFrameDecoderSink {
 public:
  void OnLine(std::span<const uint8_t> line) override {
    std::string text(line.begin(), line.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  void OnFrame(FrameKind, std::span<const uint8_t>) override {}
  std::vector<std::string> lines;
};

TEST(DownloadLineHandler, ALineTheFramerCutGivesNoStationIdFileOrLoggingState) {
  const std::string longId(300, 'L');
  const std::string longName(250, 'n');
  // Three of the six lines are too long: the second file with its 250-letter name, the station id
  // of 300 letters and the last datalog line with 240 digits.
  const std::string stream =
      "<datalog media(SD) mediafreespace(1000) filename(0116rcv2.dat) filesize(4096) "
      "filestate(close)\r\n"
      "<1 0116rcv2.dat 2024/1/16 9:30 4096\r\n"
      "<2 " +
      longName +
      ".dat 2024/1/16 9:31 10\r\n"
      "<attr s 0116rcv2.dat " +
      longId +
      "\r\n"
      "<attr d 0116rcv2.dat base01.dat\r\n"
      "<datalog media(EMMC) mediafreespace(" +
      std::string(240, '7') + ")\r\n";
  SplittingLineSink framed;
  CFrameDecoder decoder(framed);
  decoder.FeedBytes(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
  // Cutting a line removes its tail but not its end: the lines after it still come out separately,
  // six in and six out.
  ASSERT_EQ(framed.lines.size(), 6u);

  DownloadParts parts;
  parts.context.options.datalogFileState = true;
  CDownloadLineHandler lines(parts.context);
  // A cut line still counts as a download line and is taken here, even though nothing is read from
  // it.
  for (const std::string& line : framed.lines) EXPECT_TRUE(DispatchDownloadLine(line, lines));

  auto listed = parts.sink.Messages(WM_FILE_LIST_ENTRY);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].wParam, 1);
  // The id stays empty rather than being the part that arrived, which would look like a valid but
  // wrong id.
  EXPECT_EQ(parts.maps.StationIdOf("0116rcv2.dat"), "");
  auto attributes = parts.sink.Messages(WM_FILE_ALIAS_UPDATE);
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].wParam, 0);  // only the alias
  // Still the values of the first datalog line. The cut one names another medium and a number
  // without its end, and must not replace them even in part.
  EXPECT_EQ(lines.Datalog().medium, 2);
  EXPECT_EQ(lines.Datalog().freeSpace, 1000);

  std::vector<std::string> log = parts.sink.Texts(OutputKind::Log);
  // Two entries for three cut lines: the file and the station id are reported, the datalog line is
  // passed over in silence.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("not read: <2 nnn"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("not read: <attr s 0116rcv2.dat LLL"), std::string::npos) << log[1];

  // Whole lines of the same shape are read; so is a 256-byte line that does not end in "...".
  EXPECT_TRUE(ParseAttributeLine("<attr s 0116rcv2.dat " + std::string(200, 'L')));
  EXPECT_FALSE(IsCutLine(std::string(253, 'x') + "..\r\n"));
  EXPECT_TRUE(IsCutLine(framed.lines[3]));
  // The dots that mark the cut stand where the name would go on, so they would be read as part of
  // the name if the line were taken.
  EXPECT_FALSE(ParseBeginLine("<BEGINTRANSFER " + std::string(236, 'b') + "..."));
}

// The watchdog only asks: the tick carries its time, the writer decides.
TEST(DownloadLineHandler, TheWatchdogTicksTheWriterDuringARun) {
  DownloadParts parts;
  CDownloadLineHandler lines(parts.context);
  // Called with no run on, so it adds no tick: the single one counted below comes from the second
  // call.
  lines.Watchdog();
  parts.queue.SetRunning(true);
  // Past the time-out for a begin, yet the handler itself asks for no retry. It cannot know which
  // blocks the writer has still to handle, so judging by the clock here could retry a live
  // transfer.
  parts.clock.Advance(std::chrono::milliseconds(kBeginTimeoutMs + 1));
  lines.Watchdog();
  auto ticks = parts.sink.Messages(WM_DOWNLOAD_WATCHDOG);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].target, LinkTarget::Writer);
  EXPECT_EQ(ticks[0].wParam, static_cast<int64_t>(parts.clock.SteadyMilliseconds()));
  EXPECT_TRUE(parts.sink.Messages(WM_DOWNLOAD_RETRY).empty());
}

TEST(DownloadWatchdog, RetriesASilentTransferOrAnUnansweredRequestAfterItsTimeOut) {
  // Has to stay larger than both time-outs, or the subtractions in the table would wrap around.
  constexpr uint64_t kNow = 1000000;
  struct Case {
    const char* name;
    bool run, transfer, awaiting;
    uint64_t lastBlock, request;
    WatchdogRetry retry;
  };
  // A time-out has run out only once it is exceeded, so an age equal to it gives no retry. In the
  // last two rows the block or request is 5 ms later than the tick: as unsigned numbers the age
  // would wrap to a huge value and look like a long silence, so that order has to be checked
  // first.
  const Case cases[] = {
      {"no run", false, true, true, 0, 0, WatchdogRetry::None},
      {"silent transfer", true, true, false, kNow - kBlockTimeoutMs - 1, 0,
       WatchdogRetry::SilentTransfer},
      {"block at the time-out", true, true, false, kNow - kBlockTimeoutMs, 0, WatchdogRetry::None},
      // A transfer that runs has answered the request.
      {"transfer before request", true, true, true, kNow - 1, 0, WatchdogRetry::None},
      {"unanswered request", true, false, true, 0, kNow - kBeginTimeoutMs - 1,
       WatchdogRetry::UnansweredRequest},
      {"request at the time-out", true, false, true, 0, kNow - kBeginTimeoutMs,
       WatchdogRetry::None},
      {"nothing awaited", true, false, false, 0, 0, WatchdogRetry::None},
      // The tick was taken before a block or request the writer has handled since.
      {"tick before the block", true, true, false, kNow + 5, 0, WatchdogRetry::None},
      {"tick before the request", true, false, true, 0, kNow + 5, WatchdogRetry::None},
  };
  for (const Case& c : cases) {
    DownloadState run;
    run.runActive = c.run;
    run.transferActive = c.transfer;
    run.awaitingBegin = c.awaiting;
    run.lastBlockTick = c.lastBlock;
    run.requestTick = c.request;
    EXPECT_EQ(WatchdogDecision(run, kNow), c.retry) << c.name;
  }
}

// A retry restarts the time-out that ran out: one retry per time-out, each followed by the
// command again at the next stop echo; a block restarts the transfer's time-out.
TEST_F(DownloadWriterTest, TheWatchdogsTickRetriesOncePerTimeOut) {
  auto tick = [&] { Tell(writer, Msg(WM_DOWNLOAD_WATCHDOG, Now())); };
  auto echo = [&] { Tell(writer, Msg(WM_DOWNLOAD_STOP_ECHO)); };
  const std::string command = "downloadfile a.dat\r\n";
  StartRun();
  // The request message carries the time it was sent in wParam and the command as text. The writer
  // keeps the command, as it is what an unanswered request repeats.
  Tell(writer, WithText(Msg(WM_DOWNLOAD_REQUEST_SENT, Now()), command));
  // An echo with no retry pending sends nothing, which the empty list below confirms.
  echo();
  clock.Advance(std::chrono::milliseconds(kBeginTimeoutMs));
  tick();
  EXPECT_TRUE(link.sent.empty());
  clock.Advance(std::chrono::milliseconds(1));
  tick();
  // A second tick at the same moment. The first has restarted the time-out, so this one finds an
  // age of zero and adds no further stops.
  tick();
  echo();
  // The retry first sends two stops; the command waits for the echo, so that it does not reach a
  // receiver still busy with the old transfer.
  EXPECT_EQ(link.sent, (std::vector<std::string>{"stopdownload\r\nstopdownload\r\n", command}));

  link.sent.clear();
  platform::Message begin = Begin("<BEGINTRANSFER a.dat 0 0");
  writer.Handle(begin);
  // The block comes just as the time-out is reached and starts it again. Counted from the begin,
  // the next tick would be at twice the time-out and would retry.
  clock.Advance(std::chrono::milliseconds(kBlockTimeoutMs));
  platform::Message block = Block(0, "abc");
  writer.Handle(block);
  clock.Advance(std::chrono::milliseconds(kBlockTimeoutMs));
  tick();
  EXPECT_TRUE(writer.FileOpen());
  clock.Advance(std::chrono::milliseconds(1));
  tick();
  EXPECT_FALSE(writer.FileOpen());
  // Three bytes were written, so the retry goes on from 3 instead of repeating the first command.
  EXPECT_EQ(writer.Run().resumeCommand, "downloadfile a.dat 3\r\n");

  // Stopped, the run retries nothing.
  Tell(writer, Msg(WM_DOWNLOAD_RUN_STOP));
  // The stop ends the run; this message drops the request, so that neither a tick nor an echo has
  // anything left to send.
  Tell(writer, Msg(WM_DOWNLOAD_REQUEST_DROPPED));
  link.sent.clear();
  clock.Advance(std::chrono::milliseconds(kBeginTimeoutMs + 1));
  tick();
  echo();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(writer.Run().resumeCommand.empty());
}

class DownloadControllerTest : public ::testing::Test, protected DownloadParts {
 protected:
  // Feeds entries as the receiver numbers them, one index after another. Where the numbers start
  // matters: an index already seen makes the controller start a new list.
  void List(std::vector<std::pair<std::string, uint32_t>> files, int firstIndex = 1) {
    int index = firstIndex;
    for (auto& [name, size] : files)
      controller.OnFileListEntry(index++, {name, "20240115 8:5", size});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& row : controller.Rows()) names.push_back(row.fileName);
    return names;
  }
  // Ticks by the name a row shows, which is the alias where there is one. A name that is not
  // listed ticks nothing and gives no error.
  void Tick(const std::string& name) {
    for (auto& row : controller.MutableRows())
      if (row.fileName == name) row.checked = true;
  }

  // Declared before the controller, which is given a reference to it. True means that no deletion
  // is running.
  std::atomic<bool> deleteIdle{true};
  RecordingDownloadView view;
  DownloadController controller{context, view, deleteIdle};
};

TEST_F(DownloadControllerTest, ListingSortsHidesAttrFilesAndStartsAgainOnARepeatedIndex) {
  maps.SetStationId("0115abc.dat", "base01");
  List({{"abc.dat", 1},
        {"10abc.dat", 1},
        {"9xyz.dat", 1},
        {"0115abc.dat.attr", 1},
        {"0115abc.dat", 5}});
  // Four rows for five entries, since the ".attr" file is not shown. Rows 0, 1 and 2 below follow
  // this sorted order and not the order of arrival.
  EXPECT_EQ(Names(), (std::vector<std::string>{"9xyz.dat", "10abc.dat", "0115abc.dat", "abc.dat"}));
  // The first argument tells whether a station id came as well: 0 changes the alias alone, and the
  // row then shows the local name built from it. A value of "-" with 1 means no id, shown as the
  // text that invites a click.
  controller.OnFileAliasUpdate(0, "0115abc.dat", "base01.dat");
  controller.OnFileAliasUpdate(1, "9xyz.dat", "-");
  EXPECT_EQ(controller.Rows()[2].fileName, "0115abc(base01).dat");
  EXPECT_EQ(controller.Rows()[0].stationId, kClickToEdit);
  // Index 2 was already used by the first listing, so the old rows go and only the new file
  // remains.
  List({{"new.dat", 1}}, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"new.dat"}));
}

TEST_F(DownloadControllerTest, ARunQueuesTickedFilesSkipsEmptyOnesAndEndsWithItsQueue) {
  List({{"a.dat", 10}, {"b.dat", 0}});
  Tick("b.dat");
  // The one ticked file is empty, so nothing is left to queue. The row says why, the user is asked
  // to select something and no run starts.
  controller.OnDownloadClicked();
  EXPECT_EQ(view.messages, (std::vector<std::string>{"Please select item!"}));
  EXPECT_EQ(controller.Rows()[1].status, "Skip 0Byte File");
  EXPECT_FALSE(controller.RunActive());

  Tick("a.dat");
  controller.OnDownloadClicked();
  EXPECT_EQ(link.sent.back(), "downloadfile a.dat\r\n");
  // The size comes from the row of the listing, so it is known before the first block arrives.
  EXPECT_EQ(queue.currentFileSize.load(), 10u);
  EXPECT_FALSE(view.runButtons);
  EXPECT_TRUE(controller.RunActive());
  // The only queued file is done, so this status also ends the run and gives the buttons back.
  controller.OnDownloadStatus(DownloadStatus::Ok, folder / "a.dat");
  EXPECT_EQ(controller.Rows()[0].status, "OK");
  EXPECT_FALSE(controller.RunActive());
  EXPECT_TRUE(view.runButtons);
  // A conversion ends on its own time, here after the run is over, so its result goes to the row
  // by name and does not touch the run.
  controller.OnConversionDone("a.dat", false);
  EXPECT_EQ(controller.Rows()[0].status, "RINEX Convert NG");
  EXPECT_EQ(view.conversionText, "Interrupt Converting a.dat");
}

// A recording goes to Obsmill, known by its ".dat" name or by the receiver's frames it holds
// under any other name; a row of any other kind ends at once, saying so, since no conversion
// will ever come back for it.
TEST_F(DownloadControllerTest, OnlyRecordingsAreConvertedAndNoOtherRowStaysBusy) {
  const std::string recording =
      ReadFile(std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat").substr(0, 65536);
  struct Case {
    const char* name;
    std::string content;
    bool converted;
  };
  // The first name is taken by its extension in any case, whatever it holds, and the second by its
  // content. ".dat" has nothing before the extension, and "b.dat.7" ends in a count, so neither
  // passes by name.
  const Case cases[] = {{"a.DAT", "x", true},
                        {"ROVER.BIN", recording, true},
                        {"demo.log", "$GPGGA\n", false},
                        {".dat", "x", false},
                        {"b.dat.7", "x", false}};
  view.autoRinex = true;
  for (const Case& c : cases) {
    // Each pass lists its file at index 1 again, which starts a new list and makes it row 0.
    List({{c.name, 10}});
    Tick(c.name);
    controller.OnDownloadClicked();
    view.conversions.clear();
    // The file has to be on disk before the status comes, because its content can decide whether
    // it is converted.
    WriteFile(folder / c.name, c.content);
    controller.OnDownloadStatus(DownloadStatus::Ok, folder / c.name);
    const DownloadRow& row = controller.Rows()[0];
    EXPECT_EQ(row.status, c.converted ? "Converting" : kNotConvertedStatus) << c.name;
    EXPECT_EQ(view.conversions.size(), c.converted ? 1u : 0u) << c.name;
    EXPECT_FALSE(row.checked) << c.name;
    EXPECT_TRUE(view.runButtons) << c.name;
  }
  EXPECT_EQ(view.conversionText, "No RINEX for b.dat.7: it holds no receiver recording");
  // The conversion's end finds the row by the file's own name.
  List({{"ROVER.BIN", 10}});
  controller.OnConversionDone("ROVER.BIN", true);
  EXPECT_EQ(controller.Rows()[0].status, "OK");
  EXPECT_EQ(view.conversionText, "->OK ROVER");
  EXPECT_EQ(ConversionBaseName("0115abc.DAT"), "0115abc");
}

TEST_F(DownloadControllerTest, TypedDownloadsResumeByNameOrGoOutAsTyped) {
  maps.SetAlias("0115abc.dat", "0115abc(base01).dat");
  List({{"0115abc(base01).dat", 100}});
  // The typed name must match the receiver's spelling exactly: the capitals give -1, for no row.
  // The match is against the receiver's name, although the row shows the alias.
  EXPECT_EQ(controller.DownloadByName("0115ABC.DAT 70000\r\n"), -1);
  EXPECT_EQ(controller.DownloadByName("0115abc.dat 70000\r\n"), 0);
  EXPECT_EQ(link.sent.back(), "downloadfile 0115abc.dat 70000\r\n");
  // The offset is used once.
  EXPECT_EQ(queue.TakeOffset(0), 0u);
}

TEST_F(DownloadControllerTest, ContinueDownloadRefusesWhatItCannotMatch) {
  List({{"0115abc.dat", 100}});
  struct Case {
    std::vector<std::string> ticked;
    std::string message;
  };
  // A count of 0 leaves nothing to continue from and is refused like a name without a count. The
  // third name has the right form, but no row of the list belongs to it.
  for (const Case& c : std::vector<Case>{
           {{"0115abc.dat.0"}, "Must select the XXX.DAT.*** file to continue download!"},
           {{"notes.txt"}, "Must select the XXX.DAT.*** file to continue download!"},
           {{"0116def.dat.500"}, "Can not find the match file(0116def.dat) in EMMC/SD."}}) {
    view.messages.clear();
    EXPECT_FALSE(controller.ContinueDownload(c.ticked, false));
    EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
  }
  // Unlike a typed name, the partial's is matched without regard to case. The command then uses
  // the receiver's spelling from the list.
  EXPECT_TRUE(controller.ContinueDownload({"0115ABC.DAT.70000"}, false));
  EXPECT_EQ(link.sent.back(), "downloadfile 0115abc.dat 70000\r\n");
  view.messages.clear();
  // The run just started is still on, and a second one would take over its queue.
  EXPECT_FALSE(controller.ContinueDownload({"0115abc.dat.5"}, false));
  EXPECT_EQ(view.messages, std::vector<std::string>{"Please first stop the downloading!"});
}

TEST_F(DownloadControllerTest, ContinueDownloadFindsThePartialOfALongName) {
  // The name has 252 characters, so with ".1017498" it would need 260 and its partial is kept
  // shortened. The command must hold the full name, so it is found by matching the listed files
  // and not by taking the count off the partial's name.
  const std::string name = std::string(248, 'n') + ".dat";
  List({{"0115abc.dat", 100}, {name, 2000000}});
  EXPECT_TRUE(controller.ContinueDownload({PartialFileName(name, 1017498)}, false));
  EXPECT_EQ(link.sent.back(), "downloadfile " + name + " 1017498\r\n");
}

// A run the link ended frees the buttons for the next one.
TEST_F(DownloadControllerTest, TheWritersEndOfARunFreesTheButtons) {
  List({{"a.dat", 10}});
  Tick("a.dat");
  controller.OnDownloadClicked();
  EXPECT_FALSE(controller.RunButtonsEnabled());
  // The number is that of the run that ended; this controller has started one, so 1 is the current
  // run.
  controller.OnRunEnded(1);
  EXPECT_TRUE(controller.RunButtonsEnabled());
  EXPECT_FALSE(controller.RunActive());
}

TEST_F(DownloadControllerTest, StationIdEditsSendOnlyChangesWhileTheLinkIsUp) {
  List({{"0115abc.dat", 100}});
  struct Case {
    std::string typed;
    bool linkUp;
    std::string shown;
    std::string sent;  // empty: nothing
  };
  // The rows build on each other. The id typed while the link is down is shown but not sent, so
  // the same text typed again with the link up still counts as a change. Once sent, "base-01" is
  // no longer one. Clearing the id sends "-", because the command needs a value.
  for (const Case& c :
       std::vector<Case>{{"", true, "[Click To Edit]", ""},
                         {"base 01", false, "base-01", ""},
                         {"base 01", true, "base-01", "filestxid 0115abc.dat base-01\r\n"},
                         {"base-01", true, "base-01", ""},
                         {"", true, "[Click To Edit]", "filestxid 0115abc.dat -\r\n"}}) {
    link.up = c.linkUp;
    link.sent.clear();
    ASSERT_TRUE(controller.EndStationIdEdit("0115abc.dat", c.typed));
    EXPECT_EQ(controller.Rows()[0].stationId, c.shown) << c.typed;
    EXPECT_EQ(link.sent.empty() ? "" : link.sent[0], c.sent) << c.typed;
  }
  // The row went away with a new listing while the editor was open.
  List({{"other.dat", 1}}, 1);
  // With the row gone there is nothing to change, and the edit reports false.
  EXPECT_FALSE(controller.EndStationIdEdit("0115abc.dat", "x"));
}

TEST(PartialFiles, ListsDatPartialsOfAnyCaseInListOrder) {
  TempFolder folder;
  WriteFile(folder / "0115abc.dat", "whole");
  WriteFile(folder / "0115ABC.DAT.70000", "part");
  WriteFile(folder / "9a.dat.12", "p");
  fs::create_directory(folder / "x.dat.5");
  auto rows = ListPartialFiles(folder.Path());
  // The whole file has no count and "x.dat.5" is a folder, so neither is listed although the
  // folder's name has the right form.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "9a.dat.12");
  EXPECT_EQ(rows[1].name, "0115ABC.DAT.70000");
  EXPECT_EQ(rows[1].size, "4");
  EXPECT_EQ(rows[1].downloadTime.size(), 16u);
  EXPECT_TRUE(DeletePartialFile(folder.Path(), "9a.dat.12"));
  // Deleting a file that is already gone counts as done. A name that leads to another folder is
  // refused instead.
  EXPECT_TRUE(DeletePartialFile(folder.Path(), "9a.dat.12"));
  EXPECT_FALSE(DeletePartialFile(folder.Path(), "../9a.dat.12"));
}

TEST_F(DownloadWriterTest, LogfetcherEndsItsRunAtTheLastFileAndLogsNothing) {
  context.options.clearRunAtLastEnd = true;
  context.options.logLines = false;
  context.options.failureBox = true;
  // A second writer on the same context, with its own run state and run numbers. The fixture's
  // writer gets no messages in this test.
  CDownloadWriter logfetcher(context);
  queue.Append("a.dat", 0);
  queue.Append("b.dat", 0);
  StartRun(logfetcher);
  struct Step {
    size_t queueIndex;
    bool runAfterEnd;
  };
  for (Step step : {Step{0, true}, Step{1, false}}) {
    // Set by hand, as no controller moves the queue on. With two files queued, index 1 is the
    // last.
    queue.index = step.queueIndex;
    std::string name = step.queueIndex == 0 ? "a.dat" : "b.dat";
    platform::Message begin = Begin("<BEGINTRANSFER " + name + " 0 0");
    logfetcher.Handle(begin);
    platform::Message block = Block(0, "abc");
    logfetcher.Handle(block);
    // Announces 4 bytes where 3 came, so both files end short. The end of the last file closes the
    // run all the same.
    platform::Message end = Msg(WM_DOWNLOAD_END, 4);
    logfetcher.Handle(end);
    EXPECT_EQ(logfetcher.Run().runActive, step.runAfterEnd) << name;
  }
  // The window hears which run ended.
  auto ended = sink.Messages(WM_DOWNLOAD_RUN_ENDED);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].wParam, 1);
  // The last file ended short: kept as a partial and marked, with no resume after it.
  platform::Message retry = Msg(WM_DOWNLOAD_RETRY);
  // The retry asked for by the short end arrives after the run is over: it may keep what was
  // received but must not prepare another command.
  logfetcher.Handle(retry);
  EXPECT_TRUE(fs::exists(Path("b.dat.3")));
  EXPECT_TRUE(logfetcher.Run().resumeCommand.empty());
  EXPECT_TRUE(sink.Texts(OutputKind::Log).empty());

  // A folder in the place of the file keeps the writer from opening it, which brings up the
  // failure message.
  fs::create_directory(Path("c.dat"));
  platform::Message blocked = Begin("<BEGINTRANSFER c.dat 0 0");
  logfetcher.Handle(blocked);
  EXPECT_EQ(sink.Boxes(), (std::vector<std::string>{"DOWNLOAD FAILED: " + Path("c.dat") + "\r\n"}));
  // The window's next run is its own: the end line of the last one does not end it.
  StartRun(logfetcher);
  EXPECT_TRUE(logfetcher.Run().runActive);
}

// The writer's end of a run reaches the window late: a run started since stays on.
TEST_F(DownloadControllerTest, TheWritersEndOfARunEndsOnlyThatRun) {
  List({{"a.dat", 10}});
  Tick("a.dat");
  controller.OnDownloadClicked();
  controller.StopDownload(true);
  Tick("a.dat");
  controller.OnDownloadClicked();
  EXPECT_EQ(sink.Messages(WM_DOWNLOAD_RUN_START).size(), 2u);
  // A late report of the first run, while the second is on. Without comparing numbers it would
  // free the buttons in the middle of a download.
  controller.OnRunEnded(1);
  EXPECT_TRUE(controller.RunActive());
  controller.OnRunEnded(2);
  EXPECT_FALSE(controller.RunActive());
}

TEST_F(DownloadControllerTest, StopDuringADeletionCancelsItInsteadOfSendingStops) {
  List({{"a.dat", 10}});
  // False means that a deletion is running. The stop sets it back to true, which is the sign for
  // the deletion to end, and sends the receiver nothing.
  deleteIdle = false;
  controller.StopDownload(true);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(deleteIdle.load());
  // The console's stop always goes out.
  deleteIdle = false;
  controller.StopDownload(false);
  EXPECT_EQ(link.sent,
            (std::vector<std::string>{"stopdownload\r\nstopdownload\r\nstopdownload\r\n"}));
}
