// typed_numbers.h: reading a number as it was typed. The whole text is the
// number or it is refused: a prefix that happens to be a number ("12abc",
// "1e2" read as an integer), a half-typed one ("", "-", "0x", "1e") and a
// value past the type it goes into are never turned into a value. The words
// of commands, the preferences (their file and their Tcl variables) and the
// settings the writers read all go through here.
#pragma once

// Whether the whole text is one number as strtod reads one, blanks around
// it allowed ("1e5", "-inf" and "nan" are; "", "a" and "1a" are not); the
// number into *number when it is not NULL. The form of the words whose
// numbers are then refused when they are not finite, in words of their own.
bool text_is_number(const char *text, double *number);

// Whether blanks may stand around a number: Tcl reads " 5 " as 5, and
// scripts pass on answers that end in a blank ("%d "); a preference's text
// is the number alone.
enum class Blanks { Refused, Around };

// A whole number in decimal: an optional sign and digits, nothing else (no
// point or exponent; blanks only as blanks says), from least to most.
// Results: true with the value in *value (when not NULL); false for NULL.
bool typed_whole_number(const char *text, long long least, long long most, long long *value,
                        Blanks blanks = Blanks::Refused);

// A real number in decimal: an optional sign, digits with at most one
// point, an optional exponent with digits, nothing else (blanks only as
// blanks says). It must be finite and not so small that it reads as 0:
// "1e999" (past double's range) and "1e-400" (below it) are refused, as are
// "nan", "inf", "0x10" and "1,5"; a subnormal "1e-320" is read. Results:
// true with the value in *value (when not NULL).
bool typed_real_number(const char *text, double *value, Blanks blanks = Blanks::Refused);

// What a text typed for a single-precision number is.
enum class TypedFloat {
    Number,    // read, into *value
    NotFinite, // "nan", "inf", "infinity" (any case, either sign), or past float's range
    NotNumber, // anything else, and a number other than 0 that float reads as 0
};
// A real number as typed_real_number reads it, for a float: the one rule for
// the real words of commands and the fields that become them.
TypedFloat typed_float_number(const char *text, float *value, Blanks blanks = Blanks::Refused);

// A hexadecimal number: "0x" or "0X" (optional when prefix_optional) and
// one or more hex digits, nothing else, at most most. Results: true with
// the value in *value (when not NULL).
bool typed_hex_number(const char *text, bool prefix_optional, unsigned long long most,
                      unsigned long long *value);
