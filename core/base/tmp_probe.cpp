// Returns the constant 1 and neither reads nor changes any state.
int qvgTmp() { return 1; }
