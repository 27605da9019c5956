// Replaced by the word look-up, history and replay logic.
