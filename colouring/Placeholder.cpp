// replaced by the colouring library
