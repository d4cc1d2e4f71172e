Quillmark system directory of the document tools.
