// What the console samples share: the closing prompt and the reading of the user's choices.
#pragma once

#include <iostream>
#include <limits>

namespace sampleframe {

// One integer from standard input. End of input counts as 0, so a closed input ends the program
// instead of showing the prompt for ever; a word that is no number is skipped up to the line end
// and counts as no choice (-1).
inline int readChoice()
{
    int value = 0;
    if (std::cin >> value) return value;
    if (std::cin.eof()) return 0;
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return std::cin.eof() ? 0 : -1;
}

// One character, blanks and line ends skipped; end of input counts as '0'.
inline char readKey()
{
    char key = 0;
    if (std::cin >> key) return key;
    return '0';
}

inline void closingPrompt()
{
    int choice = -1;
    do {
        std::cout << std::endl << std::endl << "Press 0 to exit" << std::endl;
        choice = readChoice();
    } while (choice != 0);
    std::cout << std::endl << "Program exit" << std::endl << std::endl;
}

}  // namespace sampleframe
