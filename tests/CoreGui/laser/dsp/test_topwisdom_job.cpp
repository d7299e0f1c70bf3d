// TopWisdom job tests follow.
