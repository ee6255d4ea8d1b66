// number_query.h: the scripts' question whether a text is a number the core
// takes, so that a dialog refuses what a command, a preference or a writer
// would refuse, by the core's own rule (model/typed_numbers.h).
#pragma once

// vorl number_is integer|real <text> ?<least> <most>?: "1" when text is one
// number as a command word of that kind is read (an integer word: the whole
// of a decimal integer in int's range; a real word: a finite decimal number
// a float holds; blanks around either allowed), and within least to most
// when they are given; else "0". Bounds that are not numbers of the kind,
// an unknown kind or another count of words answer the usage.
int command_number_is(int argc, char **argv);
