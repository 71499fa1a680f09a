import logo from '../../assets/logo.png';

export const logoUrl: string = logo;
