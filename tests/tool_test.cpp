// The `nubase` tool, run as a program: exit codes, output and errors of every command, with
// QuickTime and MP4 files written by the test itself.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/movie_writer.hpp"
#include "nubase/buffer.hpp"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct result {
    int code;  // exit code, or 128 + signal
    std::string out, err;
};

std::string to_string(const nubase::buffer& bytes) {
    return std::string(bytes.data(), bytes.data() + bytes.size());
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failure is reported in one line that begins with "*** ".
void expect_one_error_line(const std::string& err) {
    EXPECT_THAT(err, StartsWith("*** "));
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
}

class Tool : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nubase-tool-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { EXPECT_EQ(0, std::system(("rm -rf " + dir).c_str())); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::string write(const std::string& name, const nubase::buffer& bytes) const {
        return write(name, std::string(bytes.data(), bytes.data() + bytes.size()));
    }

    // Runs the tool with `args` and standard input `input`, capturing its output through files.
    result run(const std::vector<std::string>& args, const std::string& input = "") const {
        const std::string in = write("stdin", input), out = path("stdout"), err = path("stderr");
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);  // relative names are the test folder's
            dup2(open(in.c_str(), O_RDONLY), 0);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            std::vector<char*> argv{const_cast<char*>(NUBASE_TOOL_PATH)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(NUBASE_TOOL_PATH, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, slurp(out), slurp(err)};
    }

    std::string dir;
};

// At 29.97 drop-frame a minute holds 1798 frames (every tenth 1800), an hour 107892.
TEST_F(Tool, ProbeReadsTheFirstTimecodeSample) {
    // Layout fields in order: time scale, frame duration, frames a second, drop-frame, the
    // sample's frame, co64, movie first, mp4, timecode track, 64-bit media size.
    const std::pair<nubase_tool::movie_layout, const char*> rows[] = {
        {{}, "01:00:00;00 29.97 fps drop-frame"},
        {{30000, 1001, 30, true, 1800, true}, "00:01:00;02 29.97 fps drop-frame"},
        {{30000, 1001, 30, true, 1799, false, false}, "00:00:59;29 29.97 fps drop-frame"},
        {{60000, 1001, 60, true, 215784, false, false, true, true, true},
         "01:00:00;00 59.94 fps drop-frame"},
        {{30000, 1001, 30, false}, "00:59:56:12 29.97 fps non-drop"},
        {{24000, 1001, 24, false, 86400}, "01:00:00:00 23.976 fps non-drop"},
        {{25, 1, 25, false, 90000 * 25 + 24}, "25:00:00:24 25 fps non-drop"},
        {{30000, 1001, 30, true, 107892 * 25}, "25:00:00;00 29.97 fps drop-frame"},  // unwrapped
    };
    for (const auto& [layout, expected] : rows) {
        SCOPED_TRACE(expected);
        const std::string file = write("clip.mov", nubase_tool::write_movie(layout));
        const result got = run({"probe", file});
        EXPECT_EQ(0, got.code) << got.err;
        EXPECT_EQ(file + ": " + expected + "\n", got.out);
        EXPECT_EQ("", got.err);
    }
}

TEST_F(Tool, ProbeReportsMissingTracksAndBrokenFiles) {
    nubase_tool::movie_layout plain;
    plain.timecode_track = false;
    const std::string no_track = write("video.mov", nubase_tool::write_movie(plain));
    const std::string good = write("good.mov", nubase_tool::write_movie({}));
    result got = run({"probe", no_track});
    EXPECT_EQ(1, got.code);
    EXPECT_EQ(no_track + ": no timecode track\n", got.out);

    got = run({"probe", path("missing.mov")});
    EXPECT_EQ(2, got.code);
    EXPECT_THAT(got.err, StartsWith("*** " + path("missing.mov") + ": "));
    EXPECT_THAT(got.err, HasSubstr("No such file"));

    got = run({"probe", write("text.mov", std::string("just some text, not a movie\n"))});
    EXPECT_EQ(2, got.code);
    EXPECT_THAT(got.err, HasSubstr(": not a QuickTime or MP4 file"));

    // The worst of several files decides the exit status.
    EXPECT_EQ(2, run({"probe", good, no_track, path("missing.mov")}).code);
}

TEST_F(Tool, ProbeSurvivesEveryTruncation) {
    for (bool movie_first : {true, false}) {
        nubase_tool::movie_layout layout;
        layout.movie_first = movie_first;
        const nubase::buffer movie = nubase_tool::write_movie(layout);
        const std::string bytes(movie.data(), movie.data() + movie.size());
        for (std::size_t size = 0; size < bytes.size(); size += 5) {
            SCOPED_TRACE(size);
            const std::string file = write("cut.mov", bytes.substr(0, size));
            const result got = run({"probe", file});
            ASSERT_LE(got.code, 2) << got.err;
            // Media data cut short after the timecode sample loses nothing the probe needs.
            if (got.code == 0) {
                EXPECT_EQ(file + ": 01:00:00;00 29.97 fps drop-frame\n", got.out);
            }
            if (got.code == 2) expect_one_error_line(got.err);
        }
    }
}

// Every timecode track, primary first; fragments; counters; reel names; JSON.
TEST_F(Tool, ProbeListsEveryTimecodeTrack) {
    using nubase_tool::movie_layout;
    movie_layout two;  // video references track 2; track 3 starts a second later
    two.second_track = true;
    two.second_first_frame = 107892 + 30;
    movie_layout second_first = two;  // now the video references track 3
    second_first.video_references_second = true;
    movie_layout fragmented;
    fragmented.fragmented = true;
    fragmented.mp4 = true;
    movie_layout counter;
    counter.more_flags = 8;
    counter.first_frame = 1234;
    const std::pair<movie_layout, const char*> rows[] = {
        {two,
         "F: 01:00:00;00 29.97 fps drop-frame\nF [track 3]: 01:00:01;00 29.97 fps drop-frame\n"},
        {second_first,
         "F: 01:00:01;00 29.97 fps drop-frame\nF [track 2]: 01:00:00;00 29.97 fps drop-frame\n"},
        {fragmented, "F: 01:00:00;00 29.97 fps drop-frame\n"},
        {counter, "F: 1234 29.97 fps counter\n"},
    };
    for (const auto& [layout, expected] : rows) {
        SCOPED_TRACE(expected);
        const std::string file = write("F", nubase_tool::write_movie(layout));
        const result got = run({"probe", "F"});
        EXPECT_EQ(0, got.code) << got.err;
        EXPECT_EQ(expected, got.out);
    }
    movie_layout reel;
    reel.reel = "A001\"C\x01\xff";  // escaped, and not UTF-8
    reel.duration_frames = 1800;
    const std::string file = write("clip.mov", nubase_tool::write_movie(reel));
    const result got = run({"probe", "--json", file, path("none.mov")});
    EXPECT_EQ(2, got.code);
    EXPECT_EQ("[{\"file\": \"" + file +
                  "\", \"tracks\": [{\"track_id\": 2, \"video_track_ids\": [1], "
                  "\"enabled\": true, \"start\": \"01:00:00;00\", \"end\": \"01:01:00;02\", "
                  "\"duration_frames\": 1800, \"rate\": \"30000/1001\", \"fps\": 30, "
                  "\"drop_frame\": true, \"max_24h\": false, \"negative\": false, "
                  "\"counter\": false, \"reel\": \"A001\\\"C\\u0001\xef\xbf\xbd\", "
                  "\"sample_value\": 107892}], \"error\": null}, {\"file\": \"" +
                  path("none.mov") +
                  "\", \"tracks\": [], \"error\": \"cannot open: No such file or directory\"}]\n",
              got.out);
    expect_one_error_line(got.err);
}

// The README's sample movie is what the movie writer makes of this layout, byte for byte.
TEST_F(Tool, SampleMovieIsTheWritersOutput) {
    nubase_tool::movie_layout layout;
    layout.second_track = true;
    layout.second_first_frame = 107892 + 30;
    layout.reel = "A001C003";
    layout.duration_frames = 300;
    EXPECT_EQ(to_string(nubase_tool::write_movie(layout)),
              slurp(std::string(NUBASE_EXAMPLES_DIR) + "/clip.mov"));
}

// Wrong answers with a success status are gone: incomplete, inconsistent and foreign input.
TEST_F(Tool, ProbeRefusesWhatItCannotReadExactly) {
    nubase_tool::movie_layout last;
    last.movie_first = false;
    const nubase::buffer movie = nubase_tool::write_movie(last);
    const std::string bytes(movie.data(), movie.data() + movie.size());
    nubase_tool::movie_layout bad24, bad255, bad_duration;
    bad24.time_scale = 25, bad24.frame_duration = 1, bad24.number_of_frames = 24;
    bad24.drop_frame = false;
    bad255.number_of_frames = 255;
    bad_duration.frame_duration = 0xFFFFFFFF;
    const std::pair<std::string, const char*> rows[] = {
        {"", "no movie header: the file may be incomplete"},
        {bytes.substr(0, 7), "no movie header: the file may be incomplete"},
        {bytes.substr(0, 20), "no movie header: the file may be incomplete"},  // behind 'ftyp'
        {bytes.substr(0, 30),
         "the media data runs past the end of the file; the movie header is missing"},
        {std::string(4096, '\0'), "not a QuickTime or MP4 file"},
        {to_string(nubase_tool::write_movie(bad24)),
         "an inconsistent timecode description: 24 frames a second at a rate of 25/1"},
        {to_string(nubase_tool::write_movie(bad255)),
         "an inconsistent timecode description: 255 frames a second at a rate of 30000/1001"},
        {to_string(nubase_tool::write_movie(bad_duration)),
         "an inconsistent timecode description: a rate below one frame a second "
         "(30000/4294967295)"},
    };
    for (const auto& [content, message] : rows) {
        SCOPED_TRACE(message);
        const std::string file = write("in.mov", content);
        for (const bool piped : {false, true}) {
            const result got = piped ? run({"probe", "-"}, content) : run({"probe", file});
            EXPECT_EQ(2, got.code);
            EXPECT_EQ("", got.out);
            EXPECT_EQ("*** " + (piped ? std::string("-") : file) + ": " + message + "\n", got.err);
        }
    }
    const result got = run({"probe", dir});
    EXPECT_EQ("*** " + dir + ": is a directory\n", got.err);
}

// Standard input, a FIFO and a file whose movie header comes last all read the same.
TEST_F(Tool, ProbeReadsPipesAndFifos) {
    nubase_tool::movie_layout last;
    last.movie_first = false;
    const std::string movie = to_string(nubase_tool::write_movie(last));
    EXPECT_EQ("-: 01:00:00;00 29.97 fps drop-frame\n", run({"probe", "-"}, movie).out);
    const std::string fifo = path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const pid_t writer = fork();
    if (writer == 0) {
        std::ofstream(fifo, std::ios::binary) << movie;
        _exit(0);
    }
    const result got = run({"probe", fifo});
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(0, got.code) << got.err;
    EXPECT_EQ(fifo + ": 01:00:00;00 29.97 fps drop-frame\n", got.out);
}

// retc changes the four bytes of the sample and nothing else, or refuses and writes nothing.
TEST_F(Tool, RetcRewritesOnlyTheSample) {
    for (const bool fragmented : {false, true}) {
        nubase_tool::movie_layout layout;
        layout.fragmented = fragmented;
        const std::string before = to_string(nubase_tool::write_movie(layout));
        const std::string file = write("clip.mov", before);
        EXPECT_EQ(file + ": 01:00:00;00 -> 10:00:00;00\n",
                  run({"retc", file, "10:00:00;00", "--dry-run"}).out);
        EXPECT_EQ(before, slurp(file));
        const result got = run({"retc", file, "10:00:00;00"});
        EXPECT_EQ(0, got.code) << got.err;
        const std::string after = slurp(file);
        ASSERT_EQ(before.size(), after.size());
        std::vector<std::size_t> changed;  // every byte that differs lies in one 4-byte field
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) changed.push_back(i);
        ASSERT_FALSE(changed.empty());
        EXPECT_LT(changed.back() - changed.front(), 4u);
        EXPECT_EQ(file + ": 10:00:00;00 29.97 fps drop-frame\n", run({"probe", file}).out);
    }
    nubase_tool::movie_layout two, counter;
    two.second_track = true;
    counter.more_flags = 8 | 2;
    const std::string several = write("two.mov", nubase_tool::write_movie(two));
    const std::string count = write("count.mov", nubase_tool::write_movie(counter));
    const std::string plain = write("plain.mov", nubase_tool::write_movie({}));
    const std::string saved = slurp(several) + slurp(count) + slurp(plain);
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{several, "01:00:00;00"},
         several + ": several timecode tracks (2, 3): choose one with --track"},
        {{several, "01:00:00;00", "--track", "7"}, several + ": no timecode track with the id '7'"},
        {{count, "01:00:00;00"}, count + ": a counter track holds a count, not a timecode"},
        {{plain, "00:01:00;00"},
         plain + ": timecode 00:01:00;00 does not exist at 29.97 drop-frame"},
        {{plain, "00:00:00;30"},
         plain + ": timecode 00:00:00;30 does not exist at 29.97 drop-frame"},
        {{"-", "01:00:00;00"}, "-: standard input cannot be rewritten in place: give the file"},
    };
    for (const auto& [args, message] : refusals) {
        std::vector<std::string> argv = {"retc"};
        argv.insert(argv.end(), args.begin(), args.end());
        const result got = run(argv);
        EXPECT_EQ(2, got.code);
        EXPECT_EQ("*** " + message + "\n", got.err);
    }
    EXPECT_EQ(saved, slurp(several) + slurp(count) + slurp(plain));
    EXPECT_EQ(0, run({"retc", several, "02:00:00;00", "--track", "3"}).code);
}

// A Broadcast WAV recording as recorders write it: fmt, bext, data, then iXML (odd lengths
// padded). 48 kHz stereo 24-bit; RF64 carries the data size in ds64 and is written sparse.
struct wave_layout {
    std::uint64_t time_reference = 0;
    const char* ixml = nullptr;
    bool bext = true, rf64 = false;
    std::uint64_t data_bytes = 6 * 4800;
    std::uint32_t sample_rate = 48000;
    std::size_t bext_size = 602;
};

std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

std::string chunk(const char* id, const std::string& body) {
    return std::string(id, 4) + le(body.size(), 4) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string wave(const wave_layout& w) {
    std::string body = "WAVE";
    if (w.rf64) body += chunk("ds64", le(0, 8) + le(w.data_bytes, 8) + le(0, 8) + le(0, 4));
    body += chunk("fmt ", le(1, 2) + le(2, 2) + le(w.sample_rate, 4) + le(w.sample_rate * 6, 4) +
                              le(6, 2) + le(24, 2));
    if (w.bext) {
        std::string bext(w.bext_size, '\0');
        bext.replace(256, 8, "SoundDev");
        if (w.bext_size >= 346) bext.replace(338, 8, le(w.time_reference, 8));
        body += chunk("bext", bext);
    }
    if (w.rf64 && w.ixml) body += chunk("iXML", w.ixml);
    const std::string data_header =
        std::string("data", 4) + le(w.rf64 ? 0xFFFFFFFFu : w.data_bytes, 4);
    std::string tail = w.rf64 || !w.ixml ? "" : chunk("iXML", w.ixml);
    const std::string form = w.rf64 ? "RF64" : "RIFF";
    return form + le(body.size() + 8 + w.data_bytes + tail.size(), 4) + body + data_header +
           (w.rf64 ? "" : std::string(w.data_bytes, '\0') + tail);
}

const char k_ixml_25[] =
    "<?xml version=\"1.0\"?><BWFXML><PROJECT>Film</PROJECT><SCENE>12A</SCENE><TAKE>3</TAKE>"
    "<SPEED><TIMECODE_RATE>25/1</TIMECODE_RATE><TIMECODE_FLAG>NDF</TIMECODE_FLAG></SPEED></BWFXML>";

// Sound recordings: the label of the time reference, exactly, at the rate the file records.
TEST_F(Tool, ProbeReadsBroadcastWave) {
    const std::uint64_t at_14_03_22_05 = (14 * 3600 + 3 * 60 + 22) * 48000ull + 5 * 1920;
    wave_layout take, df, film, none, silent, odd_ixml;
    take.time_reference = at_14_03_22_05 + 480;
    take.ixml = k_ixml_25;
    df.time_reference = 172799828;  // the first whole sample of 01:00:00;00 at 30000/1001
    df.ixml =
        "<BWFXML><SPEED><TIMECODE_RATE>30000/1001</TIMECODE_RATE>"
        "<TIMECODE_FLAG>DF</TIMECODE_FLAG></SPEED></BWFXML>";
    film.ixml = "<BWFXML>\n <SPEED> <TIMECODE_RATE> 24000/1001 </TIMECODE_RATE> </SPEED></BWFXML>";
    none.time_reference = at_14_03_22_05;
    silent.bext = false;
    const std::pair<wave_layout, std::string> rows[] = {
        {take, "14:03:22:05 +480 samples 25 fps non-drop (from iXML)"},
        {df, "01:00:00;00 29.97 fps drop-frame (from iXML)"},
        {film, "00:00:00:00 23.976 fps non-drop (from iXML)"},
        {none,
         "time of day 14:03:22 +9600 samples at 48000 Hz; no frame rate recorded (give --rate)"},
        {silent, "no time reference (no 'bext' chunk)"},
    };
    for (const auto& [layout, expected] : rows) {
        const std::string file = write("take.wav", wave(layout));
        const result got = run({"probe", "take.wav"});
        EXPECT_EQ(layout.bext ? 0 : 1, got.code) << got.err;
        EXPECT_EQ("take.wav: " + expected + "\n", got.out);
        // Through a pipe, the iXML behind the sound data is still found.
        EXPECT_EQ("-: " + expected + "\n", run({"probe", "-"}, wave(layout)).out);
    }
    write("take.wav", wave(none));  // frame 1516549 at 30000/1001 starts at sample 2428904879
    EXPECT_EQ("take.wav: 14:03:22;07 +721 samples 29.97 fps drop-frame (from --rate)\n",
              run({"probe", "take.wav", "--rate", "29.97"}).out);

    // RF64: the data size from ds64 (5 GiB, written sparse), and the JSON fields of a recording.
    wave_layout big;
    big.rf64 = true;
    big.ixml = k_ixml_25;
    big.data_bytes = 5ull << 30;
    const std::string rf64 = write("big.wav", wave(big));
    ASSERT_EQ(0, truncate(rf64.c_str(), static_cast<off_t>(wave(big).size() + big.data_bytes)));
    const result got = run({"probe", "--json", "big.wav"});
    EXPECT_EQ(0, got.code) << got.err;
    EXPECT_THAT(got.out, HasSubstr("\"start\": \"00:00:00:00\", \"end\": \"05:10:41:08\", "
                                   "\"duration_frames\": 466033, \"rate\": \"25/1\", \"fps\": 25"));
    EXPECT_THAT(got.out,
                HasSubstr("\"sample_rate\": 48000, \"time_reference\": 0, \"channels\": 2, "
                          "\"bits\": 24, \"scene\": \"12A\", \"take\": \"3\", "
                          "\"project\": \"Film\", \"originator\": \"SoundDev\""));
}

TEST_F(Tool, BroadcastWaveRefusalsAndRestamping) {
    wave_layout take;
    take.time_reference = 12345;
    take.ixml = k_ixml_25;
    wave_layout short_bext = take, zero_rate = take, bad_xml = take;
    short_bext.bext_size = 600;
    zero_rate.sample_rate = 0;
    bad_xml.ixml = "<BWFXML><SPEED></BWFXML>";
    const std::pair<std::string, const char*> malformed[] = {
        {wave(short_bext), "a 'bext' chunk shorter than its fixed part"},
        {wave(zero_rate), "a sample rate of 0"},
        {wave(bad_xml), "an 'iXML' chunk that is not well formed"},
        {wave(take).substr(0, 700), "a size past the end of the file in chunk 'data'"},
    };
    for (const auto& [bytes, message] : malformed) {
        write("bad.wav", bytes);
        const result got = run({"probe", "bad.wav"});
        EXPECT_EQ(2, got.code);
        EXPECT_EQ(std::string("*** bad.wav: malformed file: ") + message + "\n", got.err);
    }

    const std::string before = wave(take);
    write("take.wav", before);
    const result got = run({"retc", "take.wav", "10:00:00:00"});
    EXPECT_EQ("take.wav: 00:00:00:06 +825 samples -> 10:00:00:00\n", got.out) << got.err;
    EXPECT_EQ("take.wav: 10:00:00:00 25 fps non-drop (from iXML)\n",
              run({"probe", "take.wav"}).out);
    const std::string after = slurp(path("take.wav"));
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    EXPECT_LT(changed.back() - changed.front(), 8u);
    wave_layout no_rate = take, silent = take;
    no_rate.ixml = nullptr;
    silent.bext = false;
    write("norate.wav", wave(no_rate));
    write("silent.wav", wave(silent));
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"take.wav", "24:00:00:00"},
         "take.wav: timecode 24:00:00:00 does not exist at 25 (a time reference counts from "
         "midnight)"},
        {{"norate.wav", "01:00:00:00"}, "norate.wav: no frame rate recorded: give --rate"},
        {{"silent.wav", "01:00:00:00"},
         "silent.wav: no time reference to rewrite (no 'bext' chunk)"},
    };
    for (const auto& [args, message] : refusals) {
        std::vector<std::string> argv = {"retc"};
        argv.insert(argv.end(), args.begin(), args.end());
        const result refused = run(argv);
        EXPECT_EQ(2, refused.code);
        EXPECT_EQ("*** " + message + "\n", refused.err);
    }
    EXPECT_EQ("norate.wav: 00:00:00;07 +1133 samples -> 01:00:00;00\n",
              run({"retc", "norate.wav", "01:00:00;00", "--rate", "29.97"}).out);
    EXPECT_EQ(2,
              run({"probe", "--rate", "25", write("clip.mov", nubase_tool::write_movie({}))}).code);
}

TEST_F(Tool, TimecodeCalculator) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out;
    } rows[] = {
        {{"tc", "00:00:59;29", "--add", "1"}, 0, "00:01:00;02\n"},
        {{"tc", "00:01:00;02", "--sub", "1", "--frames"}, 0, "00:00:59;29\nframes 1799\n"},
        {{"tc", "00:00:00;00", "--rate", "59.94", "--add", "3600"}, 0, "00:01:00;04\n"},
        {{"tc", "01:00:00:00", "--rate", "25", "--frames", "--tmcd"},
         0,
         "01:00:00:00\nframes 90000\ntmcd 0x01000000\n"},
        {{"tc", "01:00:00:00", "--rate", "29.97", "--frames"}, 0, "01:00:00:00\nframes 108000\n"},
        {{"tc", "00:00:00:00", "--rate", "23.976", "--add", "24"}, 0, "00:00:01:00\n"},
        {{"tc", "--from-frames", "17982", "--rate", "29.97"}, 0, "00:10:00;00\n"},
        {{"tc", "--from-tmcd", "0x01020380"}, 0, "01:02:03;00\n"},
        {{"tc", "--from-tmcd", "01020304", "--rate", "25"}, 0, "01:02:03:04\n"},
        {{"tc", "23:59:59:24", "--add", "1"}, 0, "24:00:00:00\n"},
        {{"tc", "01:00:00:00", "--rate", "48", "--add", "47"}, 0, "01:00:00:47\n"},
        {{"tc", "00:59:59;28", "--minus", "01:00:00;00"}, 0, "-00:00:00;02\nframes -2\n"},
        {{"tc", "01:00:00:00", "--rate", "30000/1001", "--frames"},
         0,
         "01:00:00:00\nframes 108000\n"},
        {{"tc", "--from-frames", "1800", "--rate", "29.97", "--ndf"}, 0, "00:01:00:00\n"},
        {{"tc", "01:00:00;00", "--ndf"}, 2, ""},                            // contradicts the ';'
        {{"tc", "00:00:00:00", "--rate", "25", "--df"}, 2, ""},             // no drop-frame at 25
        {{"tc", "--from-tmcd", "0x00630000", "--rate", "25"}, 2, ""},       // minute 99
        {{"tc", "--from-frames", "4294967295", "--rate", "29.97"}, 2, ""},  // past 32 bits
        {{"tc", "00:01:00;00"}, 2, ""},
        {{"tc", "00:00:00:25"}, 2, ""},
        {{"tc", "00:00:00:00", "--rate", "12"}, 2, ""},
        {{"tc", "00:00:01:00", "--sub", "26"}, 2, ""},
        {{"tc", "bad"}, 2, ""},
        {{"tc", "--bogus"}, 2, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        const result got = run(r.args);
        EXPECT_EQ(r.code, got.code) << got.err;
        EXPECT_EQ(r.out, got.out);
        if (r.code == 2) expect_one_error_line(got.err);
    }
}

TEST_F(Tool, UrlShowsPartsAndWindowsForms) {
    result got = run({"url", "rel/a b.mov", "--base", "/media"});
    EXPECT_EQ(0, got.code) << got.err;
    EXPECT_THAT(got.out, HasSubstr("url       file:/media/rel/a%20b.mov\n"));
    EXPECT_THAT(got.out, HasSubstr("scheme    file\n"));
    EXPECT_THAT(got.out, HasSubstr("native    /media/rel/a b.mov\n"));
    got = run({"url", "smb://ann:secret@srv/share/d/f.mov"});
    EXPECT_EQ(0, got.code);
    EXPECT_THAT(got.out, HasSubstr("url       smb://ann:***@srv/share/d/f.mov\n"));
    EXPECT_THAT(got.out, HasSubstr("password  ***\n"));
    EXPECT_THAT(got.out, testing::Not(HasSubstr("secret")));
    EXPECT_THAT(got.out, HasSubstr("windows   \\\\SRV\\share\\d\\f.mov\n"));
    EXPECT_EQ(2, run({"url"}).code);
    // What the tool resolves around the library: a relative base from the working directory
    // (the test folder), "~user", and refusals.
    EXPECT_THAT(run({"url", "x", "--base", "rel"}).out, HasSubstr("native    " + dir + "/rel/x\n"));
    const passwd* me = getpwuid(getuid());
    EXPECT_THAT(run({"url", std::string("~") + me->pw_name + "/x"}).out,
                HasSubstr("native    " + std::string(me->pw_dir) + "/x\n"));
    for (const char* input : {"", "~no-such-user-here/x"}) {
        got = run({"url", input});
        EXPECT_EQ(2, got.code) << input;
        expect_one_error_line(got.err);
    }
}

TEST_F(Tool, CodersStreamBothWays) {
    std::string data;
    for (int i = 0; i < 200000; ++i)
        data += static_cast<char>(i * 7 + i / 256);
    const std::string file = write("data.bin", data);
    for (const char* coding : {"base64", "hex"}) {
        SCOPED_TRACE(coding);
        const result encoded = run({coding, "encode", file});
        ASSERT_EQ(0, encoded.code) << encoded.err;
        EXPECT_EQ('\n', encoded.out.back());
        const result decoded = run({coding, "decode"}, encoded.out);
        ASSERT_EQ(0, decoded.code) << decoded.err;
        EXPECT_TRUE(decoded.out == data);
    }
    EXPECT_EQ("Zm9vYmFy\n", run({"base64", "encode"}, "foobar").out);
    EXPECT_EQ("foobar", run({"base64", "decode"}, "Zm9v\nYmFy\n").out);
    EXPECT_EQ("00ff\n", run({"hex", "encode"}, std::string("\0\xff", 2)).out);
    const result odd = run({"hex", "decode"}, "abc");
    EXPECT_EQ(2, odd.code);
    EXPECT_THAT(odd.err, StartsWith("*** "));
    EXPECT_EQ(2, run({"base64", "sideways"}).code);

    // Strict decoding names the first bad byte of the input; --lenient decodes as the library.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"hex", "decode"}, "zz"},
        {{"base64", "decode"}, "@@@@"},
        {{"base64", "decode"}, "QUJD\nR=E="},
        {{"base64", "decode"}, "QQ==QQ=="}};
    const char* const offsets[] = {"byte 0", "byte 0", "byte 6", "byte 4"};
    for (std::size_t i = 0; i < 4; ++i) {
        const result got = run(refused[i].first, refused[i].second);
        EXPECT_EQ(2, got.code);
        EXPECT_EQ("", got.out);
        EXPECT_THAT(got.err, HasSubstr(std::string(": ") + offsets[i] + " ")) << refused[i].second;
    }
    EXPECT_EQ("\xff", run({"hex", "decode", "--lenient"}, "zz").out);
    // The same text as coreutils, wrapped or not, and back.
    const std::string sample = data.substr(0, 1000);
    write("sample.bin", sample);
    for (const char* columns : {"0", "76"}) {
        EXPECT_EQ(0, std::system(("base64 -w " + std::string(columns) + " " + path("sample.bin") +
                                  " > " + path("coreutils.b64"))
                                     .c_str()));
        std::string expected = slurp(path("coreutils.b64"));
        if (expected.back() != '\n') expected += '\n';  // ours always ends its last line
        EXPECT_EQ(
            expected,
            run({"base64", "encode", std::string("--wrap=") + columns, path("sample.bin")}).out);
        EXPECT_TRUE(run({"base64", "decode", path("coreutils.b64")}).out == sample);
    }
    EXPECT_EQ(
        0, std::system(("od -An -v -tx1 " + path("sample.bin") + " > " + path("od.txt")).c_str()));
    EXPECT_TRUE(run({"hex", "decode", path("od.txt")}).out == sample);  // od's blanks are skipped
    const result missing = run({"hex", "encode", path("none")});
    EXPECT_EQ(2, missing.code);
    EXPECT_THAT(missing.err, HasSubstr(path("none")));
}

TEST_F(Tool, ScanListsStartCodeOffsets) {
    std::string stream(10000, '\x55');
    for (std::size_t at : {0u, 17u, 4096u, 9997u})
        stream.replace(at, 3, std::string("\0\0\1", 3));
    const std::string file = write("es.bin", stream);
    EXPECT_EQ("0\n17\n4096\n9997\n", run({"scan", file}).out);
    stream.replace(100, 4, std::string("\0\0\1\xb3", 4));
    write("es.bin", stream);
    EXPECT_EQ("100\n", run({"scan", file, "--code", "000001b3"}).out);  // 32 bits from 8 digits
    EXPECT_EQ(2, run({"scan", file, "--bits", "40"}).code);
    EXPECT_EQ(2, run({"scan", file, "--code", "1ffffff", "--bits", "24"}).code);
}

TEST_F(Tool, RunRelaysOutputAndStatus) {
    result got = run({"run", "--input", "hello\n", "--", "/bin/cat"});
    EXPECT_EQ(0, got.code);
    EXPECT_EQ("hello\n", got.out);
    EXPECT_THAT(got.err, StartsWith("status 0\nreal "));
    EXPECT_THAT(got.err, HasSubstr("\nuser "));
    EXPECT_THAT(got.err, HasSubstr("\nsys "));
    EXPECT_THAT(got.err, HasSubstr("\npeak "));
    // Exit codes as a shell gives them: the program's, 128 + signal, 127 and 126.
    const std::pair<std::vector<std::string>, int> rows[] = {
        {{"run", "--", "sh", "-c", "exit 9"}, 9},  // found on PATH
        {{"run", "--", "/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
        {{"run", "--", path("no-such-program")}, 127},
        {{"run", "--", "no-such-program-on-path"}, 127},
        {{"run", "--", write("not-executable", std::string("#!/bin/sh\n"))}, 126},
    };
    for (const auto& [args, code] : rows) {
        got = run(args);
        EXPECT_EQ(code, got.code) << args.back();
        if (code == 126 || code == 127) expect_one_error_line(got.err);
    }
}

TEST_F(Tool, SysinfoSelftestAndDemo) {
    // Without USER the user comes from the password entry; TMPDIR names the temporary folder.
    const char* user = std::getenv("USER");
    const std::string saved = user != nullptr ? user : "";
    ::unsetenv("USER");
    ::setenv("TMPDIR", dir.c_str(), 1);
    result got = run({"sysinfo"});
    if (user != nullptr) ::setenv("USER", saved.c_str(), 1);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(0, got.code) << got.err;
    for (const char* key : {"host ", "kernel ", "cpus ", "memory ", "home "}) {
        EXPECT_THAT(got.out, HasSubstr(key));
    }
    EXPECT_THAT(got.out,
                HasSubstr("\nuser       " + std::string(getpwuid(getuid())->pw_name) + "\n"));
    EXPECT_THAT(got.out, HasSubstr("\ntmp        " + dir + "\n"));
    EXPECT_THAT(got.out,
                testing::MatchesRegex(
                    "(.|\n)*\nload +[0-9.]+ [0-9.]+ [0-9.]+ \\(1, 5, 15 minutes\\)\n(.|\n)*"));
    EXPECT_THAT(got.out, HasSubstr("/nubase\n"));  // the executable, not its folder
    for (std::size_t at = 0, end; (end = got.out.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << got.out.substr(at, end - at);
    got = run({"selftest"});
    EXPECT_EQ(0, got.code) << got.out;
    EXPECT_EQ("", got.err);  // the parser cases' expected errors stay aside when all pass
    EXPECT_THAT(got.out, HasSubstr("XFAIL nucore/parseopt/parse14"));
    EXPECT_THAT(got.out, HasSubstr(" passed, 0 failed\n2 expected failures\n"));
    EXPECT_EQ(0, run({"selftest", "nubase/timecode"}).code);
    got = run({"selftest", "nubase/none"});  // nothing to run is a user error
    EXPECT_EQ(2, got.code);
    expect_one_error_line(got.err);

    got = run({"demo"});
    EXPECT_EQ(0, got.code) << got.err;
    EXPECT_THAT(got.out, HasSubstr("road 1: call 'show timecode' ran on the main thread: start "
                                   "timecode 01:00:00;00\n"));
    EXPECT_THAT(got.out, HasSubstr("road 2: typed \"\\\\fileserver\\media\\Day 1\\clip 01.mov\""));
}

TEST_F(Tool, ManualPagesAndUsageErrors) {
    // Not a terminal: plain text, the same layout with spaces and no escape sequences.
    result got = run({"--help"});
    EXPECT_EQ(0, got.code);
    for (const char* section : {"NAME", "DESCRIPTION", "OPTIONS", "SUMMARY"}) {
        EXPECT_THAT("\n" + got.out, HasSubstr(std::string("\n") + section + "\n")) << section;
    }
    EXPECT_THAT(got.out, HasSubstr("\n        nubase - a command-line toolbox"));
    EXPECT_THAT(got.out, testing::Not(HasSubstr("\033[")));
    EXPECT_THAT(got.out, HasSubstr("Exit status"));
    got = run({"--help", "--html"});
    EXPECT_THAT(got.out, HasSubstr("<h3>NAME</h3>"));
    EXPECT_THAT(got.out, testing::Not(HasSubstr("\033[")));
    got = run({"tc", "--help"});
    EXPECT_EQ(0, got.code);
    EXPECT_THAT(got.out, HasSubstr("--from-tmcd"));
    EXPECT_EQ("nubase 0.1.0\n", run({"--version"}).out);
    EXPECT_EQ("nubase 0.1.0\n", run({"-V"}).out);
    EXPECT_EQ("00:00:00:01\n", run({"tc", "00:00:00:00", "--rate=25", "--add=1"}).out);

    // The man page renders without a warning and names every command; the completion script
    // is valid bash; the HTML page is well formed (Python's own parser checks its nesting).
    write("nubase.1", run({"--roff"}).out);
    EXPECT_EQ(0, std::system(("groff -ww -man -Tutf8 -P-cbou " + path("nubase.1") + " > " +
                              path("man.txt") + " 2> " + path("warnings"))
                                 .c_str()));
    EXPECT_EQ("", slurp(path("warnings")));
    const std::string man = slurp(path("man.txt"));
    for (const char* name : {"\n   probe\n", "\n   retc\n", "\n   demo\n", "--from-tmcd VALUE"})
        EXPECT_NE(std::string::npos, man.find(name)) << name;
    write("nubase.bash", run({"--bash-completion"}).out);
    EXPECT_EQ(0, std::system(("bash -n " + path("nubase.bash")).c_str()));
    write("page.html", run({"probe", "--help", "--html"}).out);
    write("check.py",
          "import html.parser, sys\n"
          "class Check(html.parser.HTMLParser):\n"
          "    def __init__(self):\n"
          "        super().__init__(); self.open = []; self.seen = set()\n"
          "    def handle_starttag(self, tag, attrs):\n"
          "        self.seen.add(tag)\n"
          "        if tag != 'meta': self.open.append(tag)\n"
          "    def handle_endtag(self, tag):\n"
          "        assert self.open.pop() == tag, tag\n"
          "c = Check(); c.feed(open(sys.argv[1]).read()); c.close()\n"
          "assert not c.open and {'html', 'head', 'title', 'style', 'body', 'h3'} <= c.seen\n");
    EXPECT_EQ(0, std::system(("python3 " + path("check.py") + " " + path("page.html")).c_str()));

    // Every user error is one "*** " line and status 2.
    const std::pair<std::vector<std::string>, const char*> errors[] = {
        {{"frobnicate"}, "*** no such command `frobnicate' (see 'nubase --help')\n"},
        {{"probe", "--json=yes", "x"}, "*** option '--json' takes no argument\n"},
        {{"tc", "--speed=2"}, "*** no such option '--speed'\n"},
        {{"sysinfo", "x"}, "*** sysinfo takes no arguments (see 'nubase sysinfo --help')\n"},
        {{"demo", "x"}, "*** demo takes no arguments (see 'nubase demo --help')\n"},
    };
    for (const auto& [args, message] : errors) {
        got = run(args);
        EXPECT_EQ(2, got.code);
        EXPECT_EQ(message, got.err);
    }
    got = run({});
    EXPECT_EQ(2, got.code);
    EXPECT_THAT(got.err, StartsWith("*** no command given\nusage: nubase COMMAND"));

    // A failed write to standard output is an error, not a success.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/full", O_WRONLY), 1);
        dup2(open("/dev/null", O_WRONLY), 2);
        execl(NUBASE_TOOL_PATH, NUBASE_TOOL_PATH, "tc", "01:00:00:00", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(2, WEXITSTATUS(status));
    // A reader that stops early ends the tool quietly, by SIGPIPE.
    write("big.bin", std::string(4 << 20, 'x'));
    write("pipe.sh", "set -o pipefail\n" + std::string(NUBASE_TOOL_PATH) + " hex encode " +
                         path("big.bin") + " 2> " + path("pipe.err") + " | head -c 1 > /dev/null\n" +
                         "test $? -eq 141\n");
    EXPECT_EQ(0, std::system(("bash " + path("pipe.sh")).c_str()));
    EXPECT_EQ("", slurp(path("pipe.err")));
}

}  // namespace
