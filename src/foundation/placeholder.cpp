// Gives the library a source until the foundation has its own.
