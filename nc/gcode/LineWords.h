#pragma once
// The words of a G-code line as the simulation's reader meets them, for
// telling the user what it could not follow: the words it cannot read, the
// words that set a unit, a distance mode or a lathe's X mode, which it does
// not obey (it reads in the document's unit and the description's distance
// and X modes), and the words that turn cutter compensation on, which it
// does not apply (it draws the programmed path).
//
// A word is a letter (either case) standing alone, no letter right before or
// after it, followed by its number: the characters "+", "-", "." and "0" to
// "9" that come next. Letters inside alphabetic tokens ("FMAX", "TOOL CALL",
// "DR+", "PGM") are no words, nor is a letter with no number after it (the
// axis in "TOOL CALL 1 Z S12000"), except in the ISO-like dialects, where
// such a letter is a word without a number ("G X5"). There blanks may also
// part a letter from its number ("X 10"): the blanks belong to the number;
// and a run of letters is no token of the dialect (its controllers read each
// letter as a word).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The number text of a word as the reader reads it: only "-", "." and the
// digits, converting whole into a finite single-precision value, which goes
// to value as a double.
bool ReaderNumber(std::string_view text, double& value);

// A line without its comments, as the description's comment marks make them
// and, in the ISO-like dialects, ";", which starts a comment to the end of
// the line as their controllers read it (inside a comment of the marks it is
// part of that comment): the code before the first comment, which the reader
// reads, and the code after that comment's end (other comments taken out),
// which it drops. With no end mark a comment runs to the end of the line.
struct TLineCode {
    std::string Read;
    std::string Dropped;
};
TLineCode SplitComments(std::string_view line, std::string_view start, std::string_view end, uint8_t dialect);

// True when the code the reader reads in the dialect holds what it cannot
// read: "#", "[", an O word, or an X, Y, Z, I, J, K, R, F or G word that is
// lower case or whose number does not read (a G number is digits, with a
// decimal part or without). In the ISO-like dialects also the polar words
// "@" and "^", and one of those letters whose number the reader does not
// take whole: a letter among other letters ("XY5", "XF100", "Xabc") or a
// number that runs into something other than a blank or a letter
// ("X1<NUL>0", "X1,5"). The frame lines of the HEI dialect ("BEGIN PGM",
// "END PGM") carry a free program name and hold no words.
bool HoldsUnreadWord(std::string_view code, uint8_t dialect);
// True when dropped code holds "#", "[" (in the ISO-like dialects "@" and
// "^"), an O word or any of those letters as a word: something of the
// program the reader never sees.
bool HoldsDroppedWord(std::string_view code, uint8_t dialect);
// True when the code holds an L word in an ISO-like dialect: on a move or a
// cycle the machine repeats it that many times, the reader draws it once.
bool HoldsRepeatCount(std::string_view code, uint8_t dialect);

// The word that ends the program, M2 or M30 in either case ("M02", "m30"),
// as first written in the code; empty when there is none. In the ISO-like
// dialects, XIL and HEI; the other dialects' M words are no program end
// (ShopBot's "M2" is a move).
std::string ProgramEndWord(std::string_view code, uint8_t dialect);
// True when the code holds M98 (call a subprogram) or M99 (return from
// one), in either case, in an ISO-like dialect: the machine jumps, the
// reader reads on.
bool HoldsSubprogramWord(std::string_view code, uint8_t dialect);
// True when the code holds an X, Y, Z, I, J or K word, in either case: a
// move the replay would draw.
bool HoldsMoveWord(std::string_view code, uint8_t dialect);

// The first word of each kind that sets the unit, the distance mode or, in
// the lathe dialect, the X mode, as written ("G20", "g91", "INCH"); empty
// where there is none. The ISO-like dialects use G20 and G21, XIL G70 and
// G71, both G90 and G91; the HEI dialect names its unit at the end of its
// "BEGIN PGM" line; the lathe dialect sets X as a diameter with G7, as a
// radius with G8.
struct TModeWords {
    std::string Inch, Millimetre, Absolute, Incremental, Diameter, Radius;
    // The words that turn cutter compensation on, the first of each code as
    // written, in the order met: in the ISO-like dialects and XIL G41, G42,
    // G41.1 and G42.1; in every dialect the post's own words for either side
    // (its CComp entries), when it has them. A word of the same code written
    // otherwise ("G041", "g41") is the same word.
    std::vector<std::string> Compensation;
};
// Adds the words of the code (a line without its comments) that are not
// found yet; compensation lists the post's words for either side (empty
// ones are none).
void FindModeWords(std::string_view code, uint8_t dialect, TModeWords& words,
                   const std::vector<std::string>& compensation = {});
